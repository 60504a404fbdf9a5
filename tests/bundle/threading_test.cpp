// Hosts' threads: many instances made and released at once from several threads
// (each keeping its own values), and the audio thread processing while the UI thread
// reads texts, sets values and saves and restores the state. Run under ThreadSanitizer
// in CI, where a race fails the test; AddressSanitizer checks the releases leak nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "audio_block.h"
#include "bundle_test.h"
#include "memory_stream.h"
#include "paired_run.h"
#include "parameter_changes.h"
#include "start_gate.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Uses BundleTest without a ready-made instance, because the first test creates its instances
// inside the threads.
class Threading : public BundleTest {};

// Creates 8 * 4 * 3 = 96 instances. Each thread holds three at a time, checks them, and releases
// them at the end of the round while other threads may be creating theirs. Values leaking between
// instances would show as a wrong number.
TEST_F(Threading, EightThreadsMakeAndReleaseInstancesAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    constexpr int kPerRound = 3;
    StartGate start(kThreads);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Waiting here before the first Create makes the threads' creations overlap instead of
            // following one another as the threads start.
            start.ArriveAndWait();
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<PluginInstance>> instances;
                for (int k = 0; k < kPerRound; ++k) {
                    std::string error;
                    auto instance = PluginInstance::Create(Factory(), HostContext(), error);
                    if (!instance) {
                        ADD_FAILURE() << "thread " << t << ": " << error;
                        // Leaves only this thread's lambda; the other threads go on, and the
                        // missing instances also show in the final count.
                        return;
                    }
                    // A value no other instance holds: thread, round and slot in one number.
                    const double mix = (t * kRounds * kPerRound + round * kPerRound + k + 1) / 100.0;
                    // The numbers run from 1 to 96, so mix stays between 0.01 and 0.96: thread 7,
                    // round 3, slot 2 gives 84 + 9 + 2 + 1 = 96. Both mix and 1.0 - mix are valid
                    // normalized values.
                    instance->Controller().setParamNormalized(3, mix);
                    instance->Controller().setParamNormalized(0, 1.0 - mix);
                    instances.push_back(std::move(instance));
                    // Relaxed order is enough for a plain count, because the joins below order all
                    // the additions before the final load.
                    made.fetch_add(1, std::memory_order_relaxed);
                }
                for (int k = 0; k < kPerRound; ++k) {
                    // The same expression gives the same double, so the normalized value can be
                    // compared exactly. The stored values have been scaled to 0 to 100 and get a
                    // small tolerance for rounding.
                    const double mix = (t * kRounds * kPerRound + round * kPerRound + k + 1) / 100.0;
                    auto& instance = *instances[static_cast<std::size_t>(k)];
                    EXPECT_EQ(instance.Controller().getParamNormalized(3), mix) << "thread " << t;
                    const std::vector<double> stored = instance.StoredValues();
                    ASSERT_EQ(stored.size(), 5u);
                    EXPECT_NEAR(stored[3], mix * 100.0, 1e-9) << "thread " << t;
                    EXPECT_NEAR(stored[0], (1.0 - mix) * 100.0, 1e-9) << "thread " << t;
                    EXPECT_EQ(stored[1], 50.0) << "untouched parameters keep their defaults";
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(made.load(), kThreads * kRounds * kPerRound);
}

TEST_F(Threading, TheAudioThreadRunsWhileTheUiThreadWorks) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance);
    ASSERT_TRUE(instance->Start(48000, 256, Vst::kSample32));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Set by the audio thread for a failed process call as well as for a bad sample, and read once
    // after the join.
    std::atomic<bool> outOfRange{false};
    std::thread audio([&] {
        AudioBlock<float> block(256);
        const auto signal = TestSignal<float>(2, 256, 21);
        for (int c = 0; c < 2; ++c) std::copy(signal[c].begin(), signal[c].end(), block.In(0, c).begin());
        // Automation from the host's side too, alternating between two settings.
        auto up = host::MakeHostObject<host::ParameterChanges>();
        up->Add(2, 0, 0.8);
        up->Add(1, 10, 0.9);
        auto down = host::MakeHostObject<host::ParameterChanges>();
        down->Add(2, 0, 0.1);
        down->Add(1, 10, 0.2);
        while (!stop.load(std::memory_order_acquire)) {
            // Only this thread writes the counter, so it can read its own last value without
            // ordering.
            const int n = blocks.load(std::memory_order_relaxed);
            // One block in three carries changes: block 0 takes down, block 3 up, block 6 down
            // again. The others carry none, so values set by the UI thread also get blocks of
            // their own. The lists are owned by this lambda and outlive the loop.
            block.data.inputParameterChanges = n % 3 == 0 ? (n % 2 ? up.get() : down.get()) : nullptr;
            if (instance->Processor().process(block.data) != kResultOk) outOfRange = true;
            for (int c = 0; c < 2; ++c)
                for (float sample : block.Out(0, c))
                    if (!std::isfinite(sample) || std::fabs(sample) > 1.0f) outOfRange = true;
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    while (blocks.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    auto& controller = instance->Controller();
    // Runs until both conditions are met: at least 1500 calls from this side and at least 200
    // processed blocks, so the two threads overlap however they are scheduled.
    for (int i = 0; i < 1500 || blocks.load(std::memory_order_acquire) < 200; ++i) {
        // Steps through 0.00 to 1.00 with both ends included. 101 and 5 share no factor, so over
        // 505 iterations each parameter meets each value.
        const double value = (i % 101) / 100.0;
        Vst::String128 text{};
        // Checks between here and the join use EXPECT, because a failed ASSERT would return and
        // destroy a thread that is still joinable, which ends the program.
        EXPECT_EQ(controller.getParamStringByValue(static_cast<Vst::ParamID>(i % 5), value, text), kResultOk);
        EXPECT_EQ(controller.setParamNormalized(static_cast<Vst::ParamID>(i % 5), value), kResultOk);
        (void)controller.getParamNormalized(static_cast<Vst::ParamID>((i + 2) % 5));
        if (i % 10 == 0) {
            auto saved = host::MakeHostObject<host::MemoryStream>();
            // Only the result and the size are checked: automation on the audio thread may change
            // the values at any moment, so their content cannot be predicted here.
            EXPECT_EQ(instance->Component().getState(saved), kResultOk);
            EXPECT_EQ(saved->Bytes().size(), 44u);
            if (i % 50 == 0) {
                // Writing moved the stream's position past the saved bytes, so it goes back to the
                // start before setState reads them.
                saved->Rewind();
                EXPECT_EQ(instance->Component().setState(saved), kResultOk);
            }
        }
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_FALSE(outOfRange.load()) << "every block processed, every sample finite and within [-1, 1]";

    // With the audio thread gone, the last values set are the ones stored.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(controller.setParamNormalized(i, 0.25), kResultOk);
    // 0.25 scales to exactly 25.0, so no tolerance is needed. These values also replace whatever
    // automation or the last restore left behind.
    EXPECT_EQ(instance->StoredValues(), (std::vector<double>{25.0, 25.0, 25.0, 25.0, 25.0}));
}

}  // namespace
}  // namespace cranzel::test
