// The audio thread raises the shared peak while the editor's thread takes it: no
// block's peak may be lost, none taken twice.
//
// Every block is louder than the one before, so the shared peak always holds the
// newest block peak not yet taken. Each take is bracketed by two reads of the audio
// thread's block counter; the value taken must be the peak of a block in that
// window that no earlier take returned, or 0 when no block finished since the last
// take. The last take, after the audio thread has finished, must return the final
// block's peak unless an earlier take already did.
//
// That the threads overlap is not left to the scheduler: on a busy machine the taker
// can sleep through all the blocks, then only the last take finds anything. At a few
// checkpoints the audio thread waits until a take has begun after its block, so that
// block's peak is taken while the audio runs, by that take or an earlier one.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/cranzel_dsp.h"
#include "effect_test_support.h"

namespace cranzel::test {
namespace {

constexpr int kBlocks = 6000;
constexpr int kFrames = 32;
// Blocks after which the audio thread waits for a take: none is the last block, whose
// peak the last take may find.
constexpr std::array<int, 3> kCheckpoints = {kBlocks / 4, kBlocks / 2, 3 * kBlocks / 4};

struct Take {
    int blocksBefore;  // blocks completed before the take
    float value;
    int blocksAfter;  // blocks completed after it
};

TEST(PeakAcrossThreads, EveryBlockPeakIsTakenExactlyOnce) {
    CranzelDsp dsp;
    TestParams params;
    params.Set(kParamMix, 0.0);
    std::vector<double> in(kFrames, 0.05), out0(kFrames), out1(kFrames);
    for (int i = 0; i < 200; ++i)  // let the mix and the gain settle first
        dsp.Render(in.data(), in.data(), out0.data(), out1.data(), kFrames, params.View());
    (void)dsp.TakeScopePeak();

    std::vector<float> blockPeaks(kBlocks);
    std::atomic<int> blocksDone{0};
    std::atomic<bool> audioRunning{true};
    // The checkpoint block the audio thread waits after, and the last one a take began after.
    std::atomic<int> waitingAfter{-1};
    std::atomic<int> takenAfter{-1};
    std::vector<Take> takes;
    takes.reserve(1 << 20);

    std::thread audio([&] {
        std::vector<double> left(kFrames), right(kFrames), o0(kFrames), o1(kFrames);
        for (int block = 0; block < kBlocks; ++block) {
            const double level = 0.1 + 0.8 * block / kBlocks;
            for (int i = 0; i < kFrames; ++i) {
                left[static_cast<std::size_t>(i)] = level * std::sin(0.3 * i);
                right[static_cast<std::size_t>(i)] = -level * std::cos(0.2 * i);
            }
            dsp.Render(left.data(), right.data(), o0.data(), o1.data(), kFrames, params.View());
            float peak = 0.0f;
            for (int i = 0; i < kFrames; ++i)
                peak = std::max(peak, static_cast<float>(std::max(std::fabs(o1[static_cast<std::size_t>(i)]),
                                                                  std::fabs(o0[static_cast<std::size_t>(i)]))));
            blockPeaks[static_cast<std::size_t>(block)] = peak;
            blocksDone.store(block + 1, std::memory_order_release);
            if (std::find(kCheckpoints.begin(), kCheckpoints.end(), block) != kCheckpoints.end()) {
                waitingAfter.store(block, std::memory_order_release);
                while (takenAfter.load(std::memory_order_acquire) != block) std::this_thread::yield();
            }
        }
        audioRunning.store(false, std::memory_order_release);
    });

    int released = -1;
    while (audioRunning.load(std::memory_order_acquire)) {
        // Seen before the take, so the take comes after that block's raise.
        const int waiting = waitingAfter.load(std::memory_order_acquire);
        const int before = blocksDone.load(std::memory_order_acquire);
        const float value = dsp.TakeScopePeak();
        const int after = blocksDone.load(std::memory_order_acquire);
        takes.push_back({before, value, after});
        if (waiting != released) {
            released = waiting;
            takenAfter.store(waiting, std::memory_order_release);
        }
        std::this_thread::yield();
    }
    audio.join();
    takes.push_back({kBlocks, dsp.TakeScopePeak(), kBlocks});

    for (int b = 1; b < kBlocks; ++b)
        ASSERT_GT(blockPeaks[static_cast<std::size_t>(b)], blockPeaks[static_cast<std::size_t>(b - 1)]);

    int lastTaken = -1;  // index of the block whose peak the previous non-zero take returned
    int nonZeroTakes = 0;
    for (const Take& take : takes) {
        if (take.value == 0.0f) {
            ASSERT_GE(lastTaken, take.blocksBefore - 1) << "a finished block's peak was not there to take";
            continue;
        }
        const auto found = std::find(blockPeaks.begin(), blockPeaks.end(), take.value);
        ASSERT_NE(found, blockPeaks.end()) << take.value << " is no block's peak";
        const int block = static_cast<int>(found - blockPeaks.begin());
        ASSERT_GT(block, lastTaken) << "taken twice, or an older peak after a newer one";
        ASSERT_GE(block, take.blocksBefore - 1) << "a newer finished block's peak was lost";
        ASSERT_LE(block, take.blocksAfter) << "a peak from a block not yet rendered";
        lastTaken = block;
        ++nonZeroTakes;
    }
    EXPECT_EQ(lastTaken, kBlocks - 1) << "the last block's peak arrived";
    // One take for each checkpoint's block while the audio ran, and one for the last block.
    EXPECT_GE(nonZeroTakes, static_cast<int>(kCheckpoints.size()) + 1) << "the threads overlapped";
}

}  // namespace
}  // namespace cranzel::test
