// The block processing at 512-frame stereo blocks, against two baselines in the
// same run: the literal per-frame effect (the tests' oracle: what the shipped code
// must equal bit for bit and beat on speed) and a plain copy-times-gain loop over
// the same buffers (the floor any block processing pays).
//
// Settings: the defaults; a busy one (Gate Rate 100 = 20 Hz, Downsample 100 = hold
// 40, Resolution 100 = 16 bits, the rest at their defaults); and a gliding one whose parameters jump
// every block, so the controls never settle. After the table it prints ns per
// frame and the ratios literal / shipped and shipped / copy (medians of interleaved
// repetitions).
//
//   build/release/bench/effect_bench

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "framework/param.h"
#include "literal_crusher.h"

namespace cranzel {
namespace {

constexpr int kFrames = 512;
constexpr int kPreRollBlocks = 400;  // settles every smoother at 48 kHz

enum class Setting { kDefault, kBusy, kGliding };
constexpr std::array<Setting, 3> kSettings{Setting::kDefault, Setting::kBusy, Setting::kGliding};
const char* Name(Setting s) { return s == Setting::kDefault ? "default" : s == Setting::kBusy ? "busy" : "gliding"; }

class Params {
public:
    explicit Params(Setting setting) : setting_(setting) {
        auto paramAt = [this](int index) { return &params_[static_cast<std::size_t>(index)]; };
        InitCranzelParams(paramAt);
        refs_ = CollectBlockParams(paramAt);
        if (setting == Setting::kBusy)
            for (int i : {kParamResolution, kParamDownsample, kParamGateRate})
                params_[static_cast<std::size_t>(i)].SetValue(100.0);
    }
    // Before each block: the gliding setting swaps between two sets of knob positions.
    void NextBlock() {
        if (setting_ != Setting::kGliding) return;
        flip_ = !flip_;
        params_[kParamResolution].SetValue(flip_ ? 30.0 : 70.0);
        params_[kParamDownsample].SetValue(flip_ ? 20.0 : 60.0);
        params_[kParamGateRate].SetValue(flip_ ? 40.0 : 90.0);
        params_[kParamMix].SetValue(flip_ ? 25.0 : 75.0);
        params_[kParamVolume].SetValue(flip_ ? 60.0 : 90.0);
    }
    CranzelDsp::BlockParams View() const { return CranzelDsp::BlockParams(refs_); }

private:
    Setting setting_;
    bool flip_ = false;
    std::array<IParam, kNumParams> params_;
    BlockParamRefs refs_{};
};

struct Buffers {
    Buffers() : in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames) {
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> sample(-1.0, 1.0);
        for (int i = 0; i < kFrames; ++i) {
            in0[static_cast<std::size_t>(i)] = sample(rng);
            in1[static_cast<std::size_t>(i)] = sample(rng);
        }
    }
    std::vector<double> in0, in1, out0, out1;
};

template <typename Render>
void RunBlocks(benchmark::State& state, Params& params, Buffers& b, Render&& render) {
    for (int i = 0; i < kPreRollBlocks; ++i) {
        params.NextBlock();
        render();
    }
    for (auto _ : state) {
        params.NextBlock();
        render();
        benchmark::DoNotOptimize(b.out0.data());
        benchmark::DoNotOptimize(b.out1.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_Shipped(benchmark::State& state, Setting setting) {
    Params params(setting);
    Buffers b;
    CranzelDsp dsp;
    dsp.Reset(48000.0);
    RunBlocks(state, params, b,
              [&] { dsp.Render(b.in0.data(), b.in1.data(), b.out0.data(), b.out1.data(), kFrames, params.View()); });
}

void BM_Literal(benchmark::State& state, Setting setting) {
    Params params(setting);
    Buffers b;
    literal::Dsp dsp;
    dsp.Reset(48000.0);
    RunBlocks(state, params, b,
              [&] { dsp.Render(b.in0.data(), b.in1.data(), b.out0.data(), b.out1.data(), kFrames, params.View()); });
}

void BM_CopyGain(benchmark::State& state, Setting setting) {
    Params params(setting);
    Buffers b;
    const double gain = 0.8;
    RunBlocks(state, params, b, [&] {
        for (int i = 0; i < kFrames; ++i) {
            b.out0[static_cast<std::size_t>(i)] = b.in0[static_cast<std::size_t>(i)] * gain;
            b.out1[static_cast<std::size_t>(i)] = b.in1[static_cast<std::size_t>(i)] * gain;
        }
    });
}

// The same blocks through both implementations must give the same bits; a
// benchmark of code that disagrees with its oracle would be meaningless.
bool BitIdentical(Setting setting) {
    Params params(setting);
    Buffers shippedBuffers, literalBuffers;
    CranzelDsp shipped;
    literal::Dsp literal;
    shipped.Reset(48000.0);
    literal.Reset(48000.0);
    for (int block = 0; block < kPreRollBlocks + 100; ++block) {
        params.NextBlock();
        shipped.Render(shippedBuffers.in0.data(), shippedBuffers.in1.data(), shippedBuffers.out0.data(),
                       shippedBuffers.out1.data(), kFrames, params.View());
        literal.Render(literalBuffers.in0.data(), literalBuffers.in1.data(), literalBuffers.out0.data(),
                       literalBuffers.out1.data(), kFrames, params.View());
        for (int i = 0; i < kFrames; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (std::bit_cast<uint64_t>(shippedBuffers.out0[k]) != std::bit_cast<uint64_t>(literalBuffers.out0[k]) ||
                std::bit_cast<uint64_t>(shippedBuffers.out1[k]) != std::bit_cast<uint64_t>(literalBuffers.out1[k]))
                return false;
        }
    }
    return true;
}

// The console table, then one summary line per setting.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_None) {}  // plain text, so the summary reads cleanly after it

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions, the median stands for the family; otherwise the single run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const double seconds = run.GetAdjustedRealTime() * TimeUnitScale(run.time_unit);
            nsPerFrame_[run.run_name.function_name] = seconds * 1e9 / kFrames;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %14s %14s %14s %16s %15s\n", "setting", "shipped ns/fr", "literal ns/fr", "copy ns/fr",
                    "literal/shipped", "shipped/copy");
        for (Setting s : kSettings) {
            const std::string suffix = std::string("/") + Name(s);
            const double shipped = nsPerFrame_["shipped" + suffix];
            const double literal = nsPerFrame_["literal" + suffix];
            const double copy = nsPerFrame_["copy_gain" + suffix];
            if (shipped <= 0.0 || literal <= 0.0 || copy <= 0.0) continue;
            std::printf("%-8s %14.3f %14.3f %14.3f %15.2fx %14.2fx\n", Name(s), shipped, literal, copy,
                        literal / shipped, shipped / copy);
        }
    }

private:
    static double TimeUnitScale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1.0;
            case benchmark::kMillisecond: return 1e-3;
            case benchmark::kMicrosecond: return 1e-6;
            default: return 1e-9;
        }
    }
    std::map<std::string, double> nsPerFrame_;
};

}  // namespace
}  // namespace cranzel

int main(int argc, char** argv) {
    using namespace cranzel;
    for (Setting s : kSettings) {
        const bool same = BitIdentical(s);
        std::printf("%s: shipped and literal outputs %s\n", Name(s), same ? "bit-identical" : "DIFFER");
        if (!same) return 1;
    }
    for (Setting s : kSettings) {
        const std::string suffix = std::string("/") + Name(s);
        benchmark::RegisterBenchmark(("shipped" + suffix).c_str(), BM_Shipped, s);
        benchmark::RegisterBenchmark(("literal" + suffix).c_str(), BM_Literal, s);
        benchmark::RegisterBenchmark(("copy_gain" + suffix).c_str(), BM_CopyGain, s);
    }
    // The machine's speed drifts under load: repeat each benchmark, interleave the
    // repetitions at random so all three see the same conditions, and report medians.
    // Flags given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=30", "--benchmark_min_time=0.05",
                              "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"};
    for (std::string& flag : defaults) args.push_back(flag.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
