// The state a CLAP host stores in its projects: the bytes of the VST 3 component state
// (vst3/vst3_state.cpp), so one layout serves both formats and never changes:
//
//   offset 0   the parameter chunk (SerializeParams; its end is found by reading it)
//   offset n   the bypass flag, int32 little-endian, 1 when bypassed, else 0
//
// CLAP streams may move fewer bytes than asked: both directions go on until all is
// moved or the stream ends or fails. A state too short for the parameter chunk, or
// without the bypass flag after it, is refused; values complete in it are kept, as
// the chunk reader sets them (the VST 3 binding answers a host the same).

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include "clap/plug_clap.h"
#include "framework/state_chunk.h"

namespace cranzel {
namespace {

constexpr int64_t kReadPieceBytes = 4096;
// More is no state of this plug-in: reading stops there, as at the stream's end.
constexpr int kMostStateBytes = 1 << 20;

// False when the stream fails or takes nothing before all is written.
bool WriteAll(const clap_ostream_t& stream, const uint8_t* bytes, int64_t size) {
    while (size > 0) {
        const int64_t written = stream.write(&stream, bytes, static_cast<uint64_t>(size));
        if (written <= 0) return false;
        const int64_t taken = std::min(written, size);
        bytes += taken;
        size -= taken;
    }
    return true;
}

// Everything the stream holds, up to kMostStateBytes; false when it fails.
bool ReadAll(const clap_istream_t& stream, StateChunk& chunk) {
    std::array<uint8_t, kReadPieceBytes> piece{};
    while (chunk.Size() < kMostStateBytes) {
        const int64_t read = stream.read(&stream, piece.data(), piece.size());
        if (read == 0) return true;
        if (read < 0) return false;
        if (!chunk.PutBytes(piece.data(), static_cast<int>(std::min<int64_t>(read, kReadPieceBytes)))) return false;
    }
    return true;
}

}  // namespace

bool IPlugCLAP::SaveState(const clap_ostream_t& stream) const {
    if (!stream.write) return false;
    StateChunk chunk;
    BindingCore::BypassFlag flag{};
    if (!binding_.WriteState(chunk, flag)) return false;
    return WriteAll(stream, chunk.GetData(), chunk.Size()) &&
           WriteAll(stream, flag.data(), BindingCore::kBypassFlagBytes);
}

bool IPlugCLAP::LoadState(const clap_istream_t& stream) {
    if (!stream.read) return false;
    // 1. Everything the stream holds. A failed read changes nothing.
    StateChunk chunk;
    if (!ReadAll(stream, chunk)) return false;
    // 2. The parameters; a chunk too short for them is not a state of this plug-in.
    const int end = binding_.ReadStateParams(chunk);
    if (end < 0) return false;
    // 3. The bypass flag right after them.
    BindingCore::BypassFlag flag{};
    for (int i = 0; i < BindingCore::kBypassFlagBytes; ++i)
        if (chunk.Get(flag[static_cast<std::size_t>(i)], end + i) < 0) return false;
    SetBypassed(BindingCore::BypassFlagValue(flag) > 0);
    // 4. The host reads the values again; the editor follows.
    if (host_.params && host_.params->rescan) host_.params->rescan(host_.host, CLAP_PARAM_RESCAN_VALUES);
    OnStateRestored();
    return true;
}

}  // namespace cranzel
