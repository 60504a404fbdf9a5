/*
 * Gives the render tests their reference: a whole sound run in memory through the plug-in bundle
 * by way of the host support library. The order matters: the library is pinned, the module loaded
 * and an instance created, the settings go to its controller, and only then does processing start
 * and the input pass through block by block. The first step that fails ends the call with no sound
 * instead of a partial one.
 */
#include "direct_process.h"

#include <dlfcn.h>

#include <algorithm>

#include "effect_instance.h"
#include "host_application.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "vst3_module.h"

namespace cranzel::test {

namespace {
// Mapped for the life of the test process, as in the bundle suites: unloading the
// module is tested there, and the timer registry's storage that the module loses on
// unloading is not this suite's concern.
void KeepModuleMapped() {
    // The static initialiser runs on the first call only, and the handle is never closed.
    // RTLD_NODELETE keeps the library mapped even after the module's own handle is released.
    static void* const resident = dlopen(host::Vst3Module::LibraryPathOf(CRANZEL_BUNDLE_DIR).c_str(),
                                         RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    (void)resident;
}
}  // namespace

std::optional<Sound> ProcessDirectly(const Sound& input, const PlainSettings& settings, std::string& error) {
    constexpr int kBlock = 512;
    KeepModuleMapped();
    auto module = host::Vst3Module::Load(CRANZEL_BUNDLE_DIR, error);
    if (!module) return std::nullopt;
    auto context = host::MakeHostObject<host::HostApplication>("cranzel-render");
    auto effect = host::EffectInstance::Create(*module, context, error);
    if (!effect) return std::nullopt;
    for (const auto& [title, plain] : settings) {
        const auto parameter = effect->FindParameter(title);
        if (!parameter) {
            error = "no parameter " + title;
            return std::nullopt;
        }
        // Controllers take values from 0 to 1, so the plain value is converted for this parameter
        // first.
        effect->Controller()->setParamNormalized(parameter->id, effect->ToNormalized(parameter->id, plain));
    }
    if (!effect->Start(input.sampleRate, kBlock, Steinberg::Vst::kOffline, error)) return std::nullopt;

    Sound output{2, input.sampleRate, std::vector<float>(static_cast<std::size_t>(input.Frames()) * 2)};
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    for (long long done = 0; done < input.Frames(); done += kBlock) {
        // The last block may be short: 12345 frames make 24 full blocks (12288 frames) and one of
        // 57.
        const int frames = static_cast<int>(std::min<long long>(kBlock, input.Frames() - done));
        for (int i = 0; i < frames; ++i) {
            const auto at = static_cast<std::size_t>((done + i) * input.channels);
            inL[static_cast<std::size_t>(i)] = input.samples[at];
            // The last channel of the frame: offset 1 for stereo, 0 for mono, which puts a mono
            // sample on both sides.
            inR[static_cast<std::size_t>(i)] = input.samples[at + static_cast<std::size_t>(input.channels - 1)];
        }
        if (!effect->Process(inputs, outputs, frames, nullptr)) {
            error = "process failed";
            return std::nullopt;
        }
        for (int i = 0; i < frames; ++i) {
            output.samples[static_cast<std::size_t>((done + i) * 2)] = outL[static_cast<std::size_t>(i)];
            output.samples[static_cast<std::size_t>((done + i) * 2 + 1)] = outR[static_cast<std::size_t>(i)];
        }
    }
    return output;
}

}  // namespace cranzel::test
