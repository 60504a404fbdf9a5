#pragma once
// The scope and meter feed: the page asks, the plug-in answers with a snapshot.
//
// 1. The page sends an arbitrary message with tag kMsgTagScopeRequest (its data and
//    control tag are ignored).
// 2. The plug-in's HandleEditorMessage takes a ScopeSnapshot of the block
//    processing's scope ring and peak and sends it back with SendDataToEditor under
//    kMsgTagScopeData.
//
// ScopeSnapshot, 2052 bytes, little-endian IEEE 754 single precision:
//   offset 0     512 points, oldest first: point k is ring entry
//                (writePos - 2048 + 4k) AND 4095, every fourth of the last 2048
//                entries written (the newest three are not included)
//   offset 2048  the peak: the largest absolute post-volume sample of either channel
//                since the previous snapshot (0 when no block ran since)
//
// Threads: snapshots are taken on the UI thread while the audio thread may be writing
// the ring. No lock: each point is one whole 4-byte load, so a point is either the old
// or the new value, and a snapshot taken during a block may mix two blocks. The peak
// is taken by an atomic exchange, so every block's peak lands in exactly one snapshot.

#include <array>
#include <cstdint>
#include <span>

#include "editor/message_tags.h"

namespace cranzel {

class CranzelDsp;
class IEditorDelegate;

inline constexpr int kScopePoints = 512;
inline constexpr int kScopePointStride = 4;
inline constexpr int kScopeSnapshotBytes = kScopePoints * 4 + 4;  // 2052

using ScopeSnapshot = std::array<uint8_t, kScopeSnapshotBytes>;

// [ui] Takes the peak (it starts again from 0), reads the write position once and
// fills `snapshot` with the points and the peak. Never allocates or blocks.
void FillScopeSnapshot(CranzelDsp& dsp, std::span<uint8_t, kScopeSnapshotBytes> snapshot) noexcept;

// [ui] The plug-in's answer to an editor message: for kMsgTagScopeRequest a snapshot
// goes to `editor` under kMsgTagScopeData and the result is true; any other tag is
// not for the scope (false, nothing sent, the peak stays).
bool AnswerScopeRequest(IEditorDelegate& editor, CranzelDsp& dsp, int msgTag);

}  // namespace cranzel
