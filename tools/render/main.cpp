// cranzel-render: a small, real VST 3 host that renders audio through the plug-in.
//
// It loads the bundle as a Linux host does (dlopen, ModuleEntry, GetPluginFactory),
// creates and initialises the effect with a host context, sets parameters by name in
// their own units, and streams the input through `process` in host-sized 32-bit
// blocks, optionally automating parameters through IParameterChanges points.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "audio_file.h"
#include "demo_signal.h"
#include "effect/cranzel_version.h"
#include "effect_instance.h"
#include "host_application.h"
#include "level_summary.h"
#include "output_format.h"
#include "parameter_changes.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "render_options.h"
#include "vst3_module.h"

namespace cranzel::render {
namespace {
namespace fs = std::filesystem;
using host::EffectInstance;
using host::ParameterDescription;

// Tries the folder of the running executable first, then the home folder, then a path relative to
// the working directory. Only the first candidate is tested for existence; the others are returned
// unchecked, and a bundle that cannot be loaded is reported by Run.
fs::path DefaultBundle() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "Cranzel.vst3";
        if (fs::exists(beside, ec)) return beside;
    }
    if (const char* home = std::getenv("HOME")) return fs::path(home) / ".vst3" / "Cranzel.vst3";
    return "Cranzel.vst3";
}

// An input takes/a.flac gives takes/a-cranzel.flac when IsOutputExtension accepts it, otherwise
// takes/a-cranzel.wav. The demo goes to the working directory.
fs::path DefaultOutput(const RenderOptions& options) {
    if (!options.input) return "cranzel-demo.wav";
    const fs::path in = *options.input;
    std::string ext = in.extension().string();
    if (!IsOutputExtension(in)) ext = ".wav";
    return in.parent_path() / (in.stem().string() + "-cranzel" + ext);
}

// Full scale is 1.0, so 0.5 reads as -6.0 dBFS. Silence is handled first because it has no finite
// logarithm.
std::string Decibels(double linear) {
    if (linear <= 0.0) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(linear));
    return text;
}

std::string Samples(long long nonFinite) {
    return std::to_string(nonFinite) + (nonFinite == 1 ? " non-finite sample" : " non-finite samples");
}

// A ramp with its parameter looked up and its end points converted. Run interpolates between the
// normalized values, so the ramp is straight in that scale and may be curved in the parameter's
// own units.
struct Automation {
    ParameterDescription parameter;
    double fromNormalized;
    double toNormalized;
};

// Finds a parameter by its title and converts a value in its own units to normalized,
// refusing values outside the parameter's range.
double NormalizedFor(const EffectInstance& effect, const std::string& name, const ParameterValue& given,
                     ParameterDescription& found) {
    const double plain = given.value;
    const auto parameter = effect.FindParameter(name);
    if (!parameter) {
        std::string known;
        for (const ParameterDescription& p : effect.Parameters()) known += (known.empty() ? "" : ", ") + p.title;
        throw std::runtime_error("unknown parameter '" + name + "' (known: " + known + ")");
    }
    // The range comes from converting both normalized ends. Taking the smaller and larger of them
    // below also covers a parameter whose plain value falls as the normalized one rises.
    const double low = effect.ToPlain(parameter->id, 0.0), high = effect.ToPlain(parameter->id, 1.0);
    if (plain < std::min(low, high) || plain > std::max(low, high)) {
        char range[96];
        std::snprintf(range, sizeof range, "%g to %g", std::min(low, high), std::max(low, high));
        throw std::runtime_error(parameter->title + "=" + given.text + " is outside its range " + range);
    }
    // Written only after the checks, so a refused value leaves the caller's description untouched.
    found = *parameter;
    return effect.ToNormalized(parameter->id, plain);
}

void ListParameters(const EffectInstance& effect) {
    std::printf("%s parameters (set them in their own units with --set NAME=VALUE):\n", effect.ClassName().c_str());
    for (const ParameterDescription& p : effect.Parameters()) {
        // This is the text of the default value, not of a value set on the command line.
        const std::string current = effect.DisplayText(p.id, p.defaultNormalized);
        const double low = effect.ToPlain(p.id, 0.0), high = effect.ToPlain(p.id, 1.0);
        // A step count of 1 is how VST 3 describes a two-state switch.
        std::printf("  %-12s %8s %-3s  range %g to %g%s\n", p.title.c_str(), current.c_str(), p.units.c_str(), low,
                    high, p.stepCount == 1 ? "  (off/on)" : "");
    }
}

// Draws a bar on standard error by rewriting one line. It stays off when that stream is not a
// terminal or the total is not positive, which also keeps Update from dividing by zero.
class Progress {
public:
    Progress(long long total, bool enabled) : total_(total), enabled_(enabled && total > 0 && isatty(STDERR_FILENO)) {}
    void Update(long long done) {
        if (!enabled_) return;
        const int percent = static_cast<int>(done * 100 / total_);
        // Redraws only when the whole percentage changes, so small blocks do not flood the
        // terminal.
        if (percent == shown_) return;
        shown_ = percent;
        // The precisions in the format cut both strings so that together they fill 30 columns: 50
        // % gives 15 hashes and 15 dots.
        const int filled = percent * 30 / 100;
        std::fprintf(stderr, "\r  [%.*s%.*s] %3d%%", filled, "##############################", 30 - filled,
                     "..............................", percent);
        if (percent == 100) std::fputc('\n', stderr);
    }
    // Ends a bar that stopped short of 100 %, so what follows starts on a line of its own.
    void Finish() {
        // shown_ is still -1 if nothing was drawn, and at 100 Update has already ended the line.
        if (shown_ >= 0 && shown_ < 100) std::fputc('\n', stderr);
    }

private:
    long long total_;
    bool enabled_;
    int shown_ = -1;
};

// Loads the plug-in, resolves the settings, opens input and output, then streams blocks until the
// input ends. Failures are thrown for main to print; the return value is 1 only for an input
// shorter than its header claims, unless that is allowed. The output is committed after the loop,
// so a failure during rendering leaves an existing destination as it was.
int Run(const RenderOptions& options) {
    const fs::path bundle = options.bundle.empty() ? DefaultBundle() : fs::path(options.bundle);
    std::string error;
    // Locals are destroyed in reverse order, so the effect declared below goes before the module
    // it was created from.
    auto module = host::Vst3Module::Load(bundle, error);
    if (!module) throw std::runtime_error(error);
    auto context = host::MakeHostObject<host::HostApplication>("cranzel-render");
    auto effect = EffectInstance::Create(*module, context, error);
    if (!effect) throw std::runtime_error(error);

    if (options.list) {
        ListParameters(*effect);
        return 0;
    }

    // Resolve every setting before touching any file, so a typo costs nothing.
    auto initial = host::MakeHostObject<host::ParameterChanges>();
    for (const ParameterSetting& s : options.settings) {
        ParameterDescription p;
        const double normalized = NormalizedFor(*effect, s.name, s.value, p);
        // A VST 3 effect has a controller and a processor side. The controller is set directly;
        // the processor gets the same value as a point at sample 0 of the first block.
        effect->Controller()->setParamNormalized(p.id, normalized);
        initial->Add(p.id, 0, normalized);
    }
    std::vector<Automation> automations;
    for (const ParameterRamp& r : options.ramps) {
        Automation a;
        // Both ends pass the same range check as a plain setting, so values between them stay in
        // range too.
        a.fromNormalized = NormalizedFor(*effect, r.name, r.from, a.parameter);
        a.toNormalized = NormalizedFor(*effect, r.name, r.to, a.parameter);
        automations.push_back(a);
    }

    std::unique_ptr<AudioFileReader> reader;
    std::vector<float> demo;
    int channels = 2;
    int sampleRate = kDemoSampleRate;
    long long totalFrames = 0;
    std::optional<long long> claimedFrames;
    if (options.input) {
        reader = std::make_unique<AudioFileReader>(*options.input);
        channels = reader->Channels();
        if (channels != 1 && channels != 2)
            throw std::runtime_error(*options.input + " has " + std::to_string(channels) +
                                     " channels; only mono and stereo files can be rendered");
        sampleRate = reader->SampleRate();
        totalFrames = reader->Frames();
        claimedFrames = reader->ClaimedFrames();
    } else {
        demo = MakeDemoSignal();
        totalFrames = static_cast<long long>(demo.size() / 2);
        claimedFrames = totalFrames;
    }

    const fs::path output = options.output ? fs::path(*options.output) : DefaultOutput(options);
    std::error_code ec;
    // equivalent compares the files themselves, so another spelling or a link to the input is
    // caught. For an output that does not exist yet it returns false, with the error left in ec.
    if (options.input && fs::equivalent(*options.input, output, ec))
        throw std::runtime_error("the output would overwrite the input: " + output.string());
    // Planned from the claim, the most the input can deliver, so the format holds it all.
    AudioFileWriter writer(output, 2, sampleRate, {.plannedFrames = claimedFrames, .replaceReadOnly = options.force});

    if (!effect->Start(sampleRate, options.blockSize, Steinberg::Vst::kOffline, error)) throw std::runtime_error(error);

    const int block = options.blockSize;
    // Files hold interleaved samples while the plug-in takes one array per channel, hence separate
    // buffers on each side. Their sizes stay fixed from here, which keeps the pointers in inputs
    // and outputs valid.
    std::vector<float> fileBlock(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels));
    std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
    std::vector<float> outL(static_cast<std::size_t>(block)), outR(static_cast<std::size_t>(block));
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    auto changes = host::MakeHostObject<host::ParameterChanges>();

    Progress progress(totalFrames, !options.quiet);
    LevelSummary inputLevels, outputLevels;
    long long done = 0;
    const auto started = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        int frames = 0;
        if (reader) {
            frames = reader->Read(fileBlock, block);
        } else {
            // The last demo block may be short: 264600 frames in blocks of 512 make 516 full
            // blocks and one of 408. After that the result is 0 and the loop ends.
            frames = static_cast<int>(std::min<long long>(block, totalFrames - done));
            std::copy_n(demo.begin() + done * 2, frames * 2, fileBlock.begin());
        }
        if (frames <= 0) break;
        inputLevels.Add(std::span(fileBlock).first(static_cast<std::size_t>(frames * channels)));
        // A mono file feeds both channels of the stereo input bus.
        for (int i = 0; i < frames; ++i) {
            inL[static_cast<std::size_t>(i)] = fileBlock[static_cast<std::size_t>(i * channels)];
            // With one channel the index is i, the sample already used for the left side; with two
            // it is 2 * i + 1.
            inR[static_cast<std::size_t>(i)] = fileBlock[static_cast<std::size_t>(i * channels + channels - 1)];
        }

        Steinberg::Vst::IParameterChanges* blockChanges = nullptr;
        // The settings travel with the first block only. Without ramps, later blocks pass a null
        // pointer, meaning no changes.
        if (first && initial->getParameterCount() > 0) blockChanges = initial;
        if (!automations.empty()) {
            // One list serves all blocks, so the points of the previous block must go first.
            changes->Clear();
            // Measured at the end of the block, because the point is placed on its last sample. In
            // 51200 frames the first block of 512 gives 0.01, and t is 1 when the last expected
            // frame is reached, so the ramp ends on its target.
            const double t =
                totalFrames > 0 ? static_cast<double>(done + frames) / static_cast<double>(totalFrames) : 1.0;
            for (const Automation& a : automations)
                changes->Add(a.parameter.id, frames - 1, a.fromNormalized + (a.toNormalized - a.fromNormalized) * t);
            // A block takes a single list of changes. When ramps occupy it, the initial settings
            // have to be copied in, or the processor would not receive them.
            if (first)
                for (Steinberg::int32 q = 0; q < initial->getParameterCount(); ++q) {
                    Steinberg::int32 offset;
                    Steinberg::Vst::ParamValue value;
                    auto* queue = initial->getParameterData(q);
                    queue->getPoint(0, offset, value);
                    changes->Add(queue->getParameterId(), 0, value);
                }
            blockChanges = changes;
        }
        if (!effect->Process(inputs, outputs, frames, blockChanges))
            throw std::runtime_error("the plug-in failed to process a block");

        for (int i = 0; i < frames; ++i) {
            const float l = outL[static_cast<std::size_t>(i)], r = outR[static_cast<std::size_t>(i)];
            interleaved[static_cast<std::size_t>(i) * 2] = l;
            interleaved[static_cast<std::size_t>(i) * 2 + 1] = r;
        }
        // Only the first frames of the buffer are measured; after a short block its tail still
        // holds older samples.
        outputLevels.Add(std::span(interleaved).first(static_cast<std::size_t>(frames) * 2));
        writer.Write(interleaved, frames);
        done += frames;
        progress.Update(done);
    }
    // Taken before Stop and Commit, so the speed covers reading, processing and writing blocks but
    // not finishing the file.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.Finish();
    effect->Stop();
    // Has to come before Container() is asked below, since the container is known only from the
    // finished file.
    writer.Commit();

    const char* const name = options.input ? options.input->c_str() : "demo";
    const double seconds = static_cast<double>(done) / sampleRate;
    const bool rf64 = writer.Container() == SF_FORMAT_RF64;
    std::string left;
    if (outputLevels.NonFinite() > 0) left = " (" + Samples(outputLevels.NonFinite()) + " left out)";
    std::printf("%s: %lld frames (%.2f s at %d Hz, %s) -> %s%s; peak %s, RMS %s%s, %.0fx real time\n", name, done,
                seconds, sampleRate, channels == 1 ? "mono" : "stereo", fs::absolute(output).c_str(),
                rf64 ? " as RF64 (64-bit WAV)" : "", Decibels(outputLevels.Peak()).c_str(),
                Decibels(outputLevels.Rms()).c_str(), left.c_str(), elapsed > 0 ? seconds / elapsed : 0.0);
    // Flushed so that the summary comes ahead of the warnings when both streams go to the same
    // place.
    std::fflush(stdout);

    if (inputLevels.NonFinite() > 0)
        std::fprintf(stderr, "cranzel-render: warning: %s holds %s (NaN or infinite), rendered as they are\n", name,
                     Samples(inputLevels.NonFinite()).c_str());
    // Compared with the claim, because Frames() already leaves out what is missing. If 48000
    // frames are claimed and 30000 found, the output with 30000 is already in place, and the
    // status is 1 unless short input is allowed.
    if (claimedFrames && done < *claimedFrames) {
        std::fprintf(stderr,
                     "cranzel-render: warning: %s ends after %lld frames, but its header claims %lld; the output "
                     "holds the frames found%s\n",
                     name, done, *claimedFrames, options.allowShort ? "" : " (--allow-short accepts a short input)");
        if (!options.allowShort) return 1;
    }
    return 0;
}
}  // namespace
}  // namespace cranzel::render

// Turns exceptions from parsing and rendering into one line on standard error and status 1. Help
// and version return before the plug-in is loaded, so they work without a bundle.
int main(int argc, char** argv) {
    using namespace cranzel::render;
    try {
        const RenderOptions options = ParseRenderOptions(argc, argv);
        if (options.help) {
            std::fputs(kRenderUsage, stdout);
            return 0;
        }
        if (options.version) {
            std::printf("cranzel-render %s\n", cranzel::kCranzelVersionText);
            return 0;
        }
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cranzel-render: %s\n", e.what());
        return 1;
    }
}
