// The binding's cost per block: the whole process call as a host makes it (32-bit
// host buffers, 512 frames, stereo, a transport context) against the plug-in's
// RenderBlock alone on 64-bit buffers, in the same run. Their ratio is the
// binding's overhead; the goal is at most 1.15.
//
// BM_BindingOverhead alternates the two block by block and reports the ratio of
// their summed times, so that a machine whose load changes during the run slows
// both sides alike. The two single benchmarks give the absolute times.
//
// Both instances start from the same state, are warmed up into the voice's settled
// state and render the same signal, so the DSP work per block is the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "vst3/vst3_cranzel.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace {
namespace Vst = Steinberg::Vst;
using cranzel::Cranzel;
using cranzel::Sample;

constexpr int kFrames = 512;
constexpr double kSampleRate = 44100.0;
// Blocks run before timing: the parameter smoothing takes a few hundred
// milliseconds to come to rest, and the voice is faster once it has.
constexpr int kWarmUpBlocks = 200;

Steinberg::IPtr<Cranzel> StartedCranzel() {
    auto plug = Steinberg::owned(new Cranzel());
    plug->initialize(nullptr);
    plug->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    plug->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kFrames, kSampleRate};
    plug->setupProcessing(setup);
    plug->setActive(true);
    plug->setProcessing(true);
    // A gate and a mix that keep every stage of the voice busy.
    plug->GetParam(cranzel::kParamGateRate)->SetValue(40.0);
    plug->GetParam(cranzel::kParamMix)->SetValue(80.0);
    return plug;
}

template <typename T>
std::vector<std::vector<T>> TestSignal() {
    std::vector<std::vector<T>> signal(2, std::vector<T>(kFrames));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames; ++i)
            signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                static_cast<T>(0.7 * std::sin(0.031 * i * (c + 1)) + 0.2 * std::sin(0.9 * i));
    return signal;
}

// A host calling process with 32-bit buffers.
class ProcessCall {
public:
    ProcessCall() : plug_(StartedCranzel()), input_(TestSignal<float>()), output_(2, std::vector<float>(kFrames)) {
        inputs_[0] = input_[0].data();
        inputs_[1] = input_[1].data();
        outputs_[0] = output_[0].data();
        outputs_[1] = output_[1].data();
        inBus_.numChannels = 2;
        inBus_.channelBuffers32 = inputs_;
        outBus_.numChannels = 2;
        outBus_.channelBuffers32 = outputs_;
        context_.sampleRate = kSampleRate;
        context_.tempo = 120.0;
        context_.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        data_.processMode = Vst::kRealtime;
        data_.symbolicSampleSize = Vst::kSample32;
        data_.numSamples = kFrames;
        data_.numInputs = 1;
        data_.inputs = &inBus_;
        data_.numOutputs = 1;
        data_.outputs = &outBus_;
        data_.processContext = &context_;
        for (int n = 0; n < kWarmUpBlocks; ++n) Block();
    }
    void Block() {
        processor_->process(data_);
        context_.projectTimeSamples += kFrames;
        benchmark::DoNotOptimize(output_[0].data());
        benchmark::ClobberMemory();
    }

private:
    Steinberg::IPtr<Cranzel> plug_;
    Vst::IAudioProcessor* processor_ = plug_.get();
    std::vector<std::vector<float>> input_;
    std::vector<std::vector<float>> output_;
    float* inputs_[2] = {};
    float* outputs_[2] = {};
    Vst::AudioBusBuffers inBus_;
    Vst::AudioBusBuffers outBus_;
    Vst::ProcessContext context_{};
    Vst::ProcessData data_;
};

// The baseline: the plug-in's own RenderBlock on 64-bit buffers.
class RenderBlockAlone {
public:
    RenderBlockAlone()
        : plug_(StartedCranzel()), input_(TestSignal<double>()), output_(2, std::vector<double>(kFrames)) {
        inputs_[0] = input_[0].data();
        inputs_[1] = input_[1].data();
        outputs_[0] = output_[0].data();
        outputs_[1] = output_[1].data();
        for (int n = 0; n < kWarmUpBlocks; ++n) Block();
    }
    void Block() {
        plug_->RenderBlock(inputs_, outputs_, kFrames);
        benchmark::DoNotOptimize(output_[0].data());
        benchmark::ClobberMemory();
    }

private:
    Steinberg::IPtr<Cranzel> plug_;
    std::vector<std::vector<double>> input_;
    std::vector<std::vector<double>> output_;
    Sample* inputs_[2] = {};
    Sample* outputs_[2] = {};
};

template <typename Side>
void BM_Block(benchmark::State& state) {
    Side side;
    for (auto _ : state) side.Block();
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_BindingOverhead(benchmark::State& state) {
    ProcessCall process;
    RenderBlockAlone render;
    using Clock = std::chrono::steady_clock;
    Clock::duration processTime{};
    Clock::duration renderTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        process.Block();
        const auto t1 = Clock::now();
        render.Block();
        const auto t2 = Clock::now();
        processTime += t1 - t0;
        renderTime += t2 - t1;
    }
    const auto blocks = static_cast<double>(state.iterations());
    state.counters["process_ns"] = std::chrono::duration<double, std::nano>(processTime).count() / blocks;
    state.counters["render_ns"] = std::chrono::duration<double, std::nano>(renderTime).count() / blocks;
    state.counters["ratio"] = std::chrono::duration<double>(processTime) / std::chrono::duration<double>(renderTime);
}

}  // namespace

BENCHMARK(BM_Block<RenderBlockAlone>)->Name("BM_RenderBlockAlone");
BENCHMARK(BM_Block<ProcessCall>)->Name("BM_ProcessCall32Bit");
BENCHMARK(BM_BindingOverhead);
BENCHMARK_MAIN();
