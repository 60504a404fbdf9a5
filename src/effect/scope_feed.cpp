#include "effect/scope_feed.h"

#include <bit>

#include "effect/cranzel_dsp.h"
#include "framework/editor_delegate.h"

namespace cranzel {
namespace {

static_assert(CranzelDsp::kScopeRingSize == 4096, "the point rule masks with 4095");
constexpr int32_t kRingMask = CranzelDsp::kScopeRingSize - 1;
constexpr int32_t kWindow = kScopePoints * kScopePointStride;  // 2048 entries

// Byte by byte, so the order is little-endian on any machine.
void PutFloat(std::span<uint8_t, kScopeSnapshotBytes> out, std::size_t offset, float value) noexcept {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    out[offset] = static_cast<uint8_t>(bits);
    out[offset + 1] = static_cast<uint8_t>(bits >> 8);
    out[offset + 2] = static_cast<uint8_t>(bits >> 16);
    out[offset + 3] = static_cast<uint8_t>(bits >> 24);
}

}  // namespace

void FillScopeSnapshot(CranzelDsp& dsp, std::span<uint8_t, kScopeSnapshotBytes> snapshot) noexcept {
    // The peak first: its acquire makes the ring entries of the blocks it covers
    // visible to the reads below.
    const float peak = dsp.TakeScopePeak();
    const int32_t writePos = dsp.ScopeWritePos();
    for (int32_t k = 0; k < kScopePoints; ++k) {
        const int32_t index = (writePos - kWindow + kScopePointStride * k) & kRingMask;
        PutFloat(snapshot, static_cast<std::size_t>(k) * 4, dsp.ScopeEntry(index));
    }
    PutFloat(snapshot, static_cast<std::size_t>(kScopePoints) * 4, peak);
}

bool AnswerScopeRequest(IEditorDelegate& editor, CranzelDsp& dsp, int msgTag) {
    if (msgTag != kMsgTagScopeRequest) return false;
    ScopeSnapshot snapshot;
    FillScopeSnapshot(dsp, snapshot);
    editor.SendDataToEditor(kMsgTagScopeData, kScopeSnapshotBytes, snapshot.data());
    return true;
}

}  // namespace cranzel
