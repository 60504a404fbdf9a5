// libFuzzer target: the component's setState, as a host reaches it through the
// module's factory, over streams with fuzzed chunk sizes and result codes, after a
// processing set-up with a fuzzed sample rate and largest block.
//
// Input: one byte (bits 0 to 3: n pieces, at most 15; bit 7: a fuzzed set-up
// follows), n pairs (piece size, result code), with bit 7 the set-up (the sample rate
// as 8 bytes of a double, the largest block as 4 bytes of an int32, both in the
// machine's order), then the stream's bytes. A set-up is taken exactly when its rate
// is a normal number above 0 and its block from 0 to 2^22 frames; one refused leaves
// the one before it. One the binding would take with a block beyond 2^16 frames is
// not asked: its buffers would only cost time. After setState, whatever it answered:
// every parameter's value lies in [0, 1], getState writes a state that reads back to
// the same state, and a processed block of a full-scale signal (in stretches when
// the set-up's block is shorter) is finite and inside [-1, 1] times the volume's range.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_host.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "../tests/support/audio_block.h"
#include "vst3/cranzel_class_info.h"

using namespace cranzel::fuzz;
namespace Vst = Steinberg::Vst;

namespace {

constexpr int kBlock = 128;
constexpr std::size_t kSetUpBytes = sizeof(double) + sizeof(Steinberg::int32);
constexpr Steinberg::int32 kLargestBlock = 1 << 22;
constexpr Steinberg::int32 kLargestAskedBlock = 1 << 16;
constexpr Vst::ParamID kParamIds[] = {0, 1, 2, 3, 4, 0x10000};

template <typename Interface>
Steinberg::IPtr<Interface> Query(Steinberg::FUnknown* object) {
    Interface* found = nullptr;
    object->queryInterface(Interface::iid, reinterpret_cast<void**>(&found));
    return Steinberg::owned(found);
}

void CheckValues(Vst::IEditController& controller) {
    for (const Vst::ParamID id : kParamIds) {
        const double value = controller.getParamNormalized(id);
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
    }
}

std::vector<uint8_t> StateOf(Vst::IComponent& component) {
    MemoryStream stream;
    Check(component.getState(&stream) == Steinberg::kResultOk);
    return stream.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t count = data[0] % 16;
    const bool fuzzedSetUp = (data[0] & 0x80) != 0;
    const std::size_t header = 1 + 2 * count + (fuzzedSetUp ? kSetUpBytes : 0);
    if (size < header) return 0;
    std::vector<PieceStream::Piece> pieces;
    for (std::size_t i = 0; i < count; ++i) pieces.push_back({data[1 + 2 * i], data[2 + 2 * i]});
    double sampleRate = 0.0;
    Steinberg::int32 maxBlock = 0;
    if (fuzzedSetUp) {
        std::memcpy(&sampleRate, data + 1 + 2 * count, sizeof sampleRate);
        std::memcpy(&maxBlock, data + 1 + 2 * count + sizeof sampleRate, sizeof maxBlock);
    }
    const std::span<const uint8_t> bytes(data + header, size - header);

    Steinberg::IPluginFactory* factory = GetPluginFactory();
    Check(factory != nullptr);
    Vst::IComponent* created = nullptr;
    Check(factory->createInstance(cranzel::class_info::kClassId, Vst::IComponent::iid,
                                  reinterpret_cast<void**>(&created)) == Steinberg::kResultOk);
    Steinberg::IPtr<Vst::IComponent> component = Steinberg::owned(created);
    Steinberg::IPtr<Vst::IAudioProcessor> processor = Query<Vst::IAudioProcessor>(component);
    Steinberg::IPtr<Vst::IEditController> controller = Query<Vst::IEditController>(component);
    Check(processor && controller);
    CheckingHandler handler;
    Check(component->initialize(nullptr) == Steinberg::kResultOk);
    controller->setComponentHandler(&handler);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
    Check(processor->setupProcessing(setup) == Steinberg::kResultOk);
    const bool takeable = std::isnormal(sampleRate) && sampleRate > 0.0 && maxBlock >= 0 && maxBlock <= kLargestBlock;
    if (fuzzedSetUp && !(takeable && maxBlock > kLargestAskedBlock)) {
        Vst::ProcessSetup asked{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
        Check((processor->setupProcessing(asked) == Steinberg::kResultOk) == takeable);
    }
    component->setActive(true);

    PieceStream stream(bytes, pieces);
    component->setState(&stream);
    CheckValues(*controller);

    // What getState writes reads back to itself.
    const std::vector<uint8_t> state = StateOf(*component);
    MemoryStream again;
    again.bytes = state;
    Check(component->setState(&again) == Steinberg::kResultOk);
    Check(StateOf(*component) == state);
    CheckValues(*controller);

    processor->setProcessing(true);
    cranzel::test::AudioBlock<float> block(kBlock);
    for (int c = 0; c < 2; ++c) {
        auto in = block.In(0, c);
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 7 < 3 ? 1.0f : -1.0f) * (c ? 0.5f : 1.0f);
    }
    Check(processor->process(block.data) == Steinberg::kResultOk);
    for (int c = 0; c < 2; ++c)
        for (const float sample : block.Out(0, c)) Check(std::isfinite(sample) && std::fabs(sample) <= 4.0f);
    processor->setProcessing(false);
    component->setActive(false);
    controller->setComponentHandler(nullptr);
    component->terminate();
    Check(handler.AllEnded());
    return 0;
}
