// The scope snapshot: which ring entries become the points, the peak taken once per
// request, the byte layout, the answer to the page's request, and snapshots taken
// while the audio thread renders.

#include "effect/scope_feed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "framework/param.h"
#include "protocol_plugin.h"

namespace cranzel {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

float FloatAt(const ScopeSnapshot& snapshot, int offset) {
    const uint32_t bits = uint32_t{snapshot[static_cast<std::size_t>(offset)]} |
                          uint32_t{snapshot[static_cast<std::size_t>(offset) + 1]} << 8 |
                          uint32_t{snapshot[static_cast<std::size_t>(offset) + 2]} << 16 |
                          uint32_t{snapshot[static_cast<std::size_t>(offset) + 3]} << 24;
    return std::bit_cast<float>(bits);
}

std::vector<float> Points(const ScopeSnapshot& snapshot) {
    std::vector<float> points;
    for (int k = 0; k < kScopePoints; ++k) points.push_back(FloatAt(snapshot, 4 * k));
    return points;
}

float Peak(const ScopeSnapshot& snapshot) { return FloatAt(snapshot, 2048); }

class ScopeFeed : public ::testing::Test {
protected:
    ScopeFeed() {
        InitCranzelParams([this](int index) { return &params[static_cast<std::size_t>(index)]; });
        for (int i = 0; i < kNumParams; ++i) refs[static_cast<std::size_t>(i)] = &params[static_cast<std::size_t>(i)];
        // Dry only, so the outputs are the inputs once the controls and gain have settled.
        params[kParamMix].SetValue(0.0);
    }

    void Render(const std::vector<double>& left, const std::vector<double>& right) {
        std::vector<double> out0(left.size()), out1(right.size());
        dsp.Render(left.data(), right.data(), out0.data(), out1.data(), static_cast<int>(left.size()),
                   CranzelDsp::BlockParams(refs));
    }
    void RenderConstant(double left, double right, int frames) {
        Render(std::vector<double>(static_cast<std::size_t>(frames), left),
               std::vector<double>(static_cast<std::size_t>(frames), right));
    }
    // Long enough for the controls and the gain to stop moving; a whole number of
    // ring lengths, so the write position is back at 0. The peak it left is taken.
    void Settle() {
        for (int i = 0; i < 40; ++i) RenderConstant(0.1, 0.1, CranzelDsp::kScopeRingSize);
        ASSERT_EQ(dsp.ScopeWritePos(), 0);
        (void)dsp.TakeScopePeak();
    }
    ScopeSnapshot Take() {
        ScopeSnapshot snapshot;
        snapshot.fill(0xEE);
        FillScopeSnapshot(dsp, snapshot);
        return snapshot;
    }

    std::array<IParam, kNumParams> params;
    std::array<const IParam*, kNumParams> refs{};
    CranzelDsp dsp;
};

TEST_F(ScopeFeed, BeforeAnyAudioThePointsAndThePeakAreZero) {
    const ScopeSnapshot snapshot = Take();
    EXPECT_THAT(snapshot, Each(0)) << "every byte, the peak's too";
}

TEST_F(ScopeFeed, ASecondRequestWithoutABlockHasTheSamePointsAndNoPeak) {
    Settle();
    RenderConstant(0.3, 0.1, 3000);
    const ScopeSnapshot first = Take();
    EXPECT_EQ(Peak(first), 0.3f);
    const ScopeSnapshot second = Take();
    EXPECT_EQ(Points(second), Points(first));
    EXPECT_EQ(Peak(second), 0.0f);
}

TEST_F(ScopeFeed, PointsAreEveryFourthOfTheLast2048EntriesOldestFirst) {
    Settle();
    // A ramp, one distinct value per frame: 4096 + 100 frames leave the write position
    // at 100 and every entry telling which frame wrote it last.
    const int frames = CranzelDsp::kScopeRingSize + 100;
    std::vector<double> ramp(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) ramp[static_cast<std::size_t>(i)] = (i + 1) / 8192.0;
    Render(ramp, ramp);
    ASSERT_EQ(dsp.ScopeWritePos(), 100);

    const std::vector<float> points = Points(Take());
    for (int k = 0; k < kScopePoints; ++k) {
        const int entry = (100 - 2048 + 4 * k) & 4095;
        ASSERT_EQ(points[static_cast<std::size_t>(k)], dsp.ScopeEntry(entry)) << "point " << k;
    }
    EXPECT_EQ(points[0], dsp.ScopeEntry(2148));
    EXPECT_EQ(points[1], dsp.ScopeEntry(2152));
    EXPECT_EQ(points[511], dsp.ScopeEntry(96));
    // Entry 2148 was last written by frame 2148, entry 96 by frame 4096 + 96.
    EXPECT_EQ(points[0], static_cast<float>(2149 / 8192.0));
    EXPECT_EQ(points[511], static_cast<float>((4096 + 97) / 8192.0));
    EXPECT_EQ(dsp.ScopeEntry(99), static_cast<float>(frames / 8192.0)) << "the newest entry is not a point";
}

TEST_F(ScopeFeed, AConstantSignalGivesItsMonoMeanAndTheLouderChannelsPeak) {
    Settle();
    RenderConstant(0.25, 0.75, 2100);
    const ScopeSnapshot snapshot = Take();
    EXPECT_THAT(Points(snapshot), Each(0.5f));
    EXPECT_EQ(Peak(snapshot), 0.75f);
}

TEST_F(ScopeFeed, ThePeakIsTheLargestSinceTheLastRequest) {
    Settle();
    RenderConstant(0.2, -0.2, 256);
    RenderConstant(-0.9, 0.5, 256);
    RenderConstant(0.4, 0.4, 256);
    EXPECT_EQ(Peak(Take()), 0.9f);
    RenderConstant(0.4, 0.4, 256);
    EXPECT_EQ(Peak(Take()), 0.4f) << "the next request starts again";
}

TEST_F(ScopeFeed, TheSnapshotIsLittleEndianSinglePrecision) {
    Settle();
    RenderConstant(0.5, 0.5, 2100);
    const ScopeSnapshot snapshot = Take();
    // 0.5f is 0x3F000000.
    EXPECT_THAT(std::vector<uint8_t>(snapshot.begin(), snapshot.begin() + 4), ElementsAre(0x00, 0x00, 0x00, 0x3F));
    EXPECT_THAT(std::vector<uint8_t>(snapshot.begin() + 2048, snapshot.end()), ElementsAre(0x00, 0x00, 0x00, 0x3F));
    EXPECT_EQ(snapshot.size(), 2052u);
}

TEST_F(ScopeFeed, OnlyTheScopeRequestIsAnswered) {
    // Whatever goes to the page, written down instead of sent.
    struct CountingEditor final : test::ProtocolPlugin {
        std::vector<std::pair<int, std::vector<uint8_t>>> sent;
        void SendDataToEditor(int msgTag, int size, const void* data) override {
            sent.emplace_back(msgTag, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                                           static_cast<const uint8_t*>(data) + size));
        }
    } counting;
    Settle();
    RenderConstant(0.6, 0.2, 2100);

    for (const int tag : {0, 2, 3, -1, 1000}) EXPECT_FALSE(AnswerScopeRequest(counting, dsp, tag)) << tag;
    EXPECT_TRUE(counting.sent.empty());
    EXPECT_EQ(dsp.ScopePeak(), 0.6f) << "a message for someone else leaves the peak";

    EXPECT_TRUE(AnswerScopeRequest(counting, dsp, kMsgTagScopeRequest));
    ASSERT_EQ(counting.sent.size(), 1u);
    EXPECT_EQ(counting.sent[0].first, kMsgTagScopeData);
    ASSERT_EQ(counting.sent[0].second.size(), 2052u);
    ScopeSnapshot sent;
    std::memcpy(sent.data(), counting.sent[0].second.data(), sent.size());
    EXPECT_THAT(Points(sent), Each(0.4f));
    EXPECT_EQ(Peak(sent), 0.6f);
    EXPECT_EQ(dsp.ScopePeak(), 0.0f) << "taken";
}

TEST_F(ScopeFeed, SnapshotsDuringRenderingSeeWholeValuesAndLoseNoPeak) {
    Settle();
    // Each block is a constant whose value also is its peak; blocks grow louder, so
    // the loudest snapshot peak must be the last block's.
    constexpr int kBlocks = 400;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int b = 1; b <= kBlocks; ++b) RenderConstant(b / 512.0, b / 512.0, 64);
        done.store(true, std::memory_order_release);
    });
    float loudest = 0.0f;
    int snapshots = 0;
    const auto check = [&](const ScopeSnapshot& snapshot) {
        for (const float point : Points(snapshot)) {
            const float blocks = point * 512.0f;
            ASSERT_TRUE(point == 0.1f || (blocks == std::floor(blocks) && blocks >= 1 && blocks <= kBlocks)) << point;
        }
        loudest = std::max(loudest, Peak(snapshot));
        ++snapshots;
    };
    while (!done.load(std::memory_order_acquire)) check(Take());
    audio.join();
    check(Take());
    EXPECT_EQ(loudest, static_cast<float>(kBlocks / 512.0));
    EXPECT_GE(snapshots, 1);
}

}  // namespace
}  // namespace cranzel
