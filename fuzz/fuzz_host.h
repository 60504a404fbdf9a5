/*
 * Stands in for the host side of a plug-in under fuzzing, aborting the process when a rule is
 * broken so that libFuzzer records the input as a crash. The handler receives the edits the
 * plug-in reports and remembers which gestures are open between calls, so a target can ask at the
 * end whether they have all been closed. One stream feeds state bytes to the plug-in through
 * irregular reads; the other collects what the plug-in writes, so it can be compared or loaded
 * again. Both streams keep a position that never passes the end of their bytes, which their reads
 * rely on.
 */
#pragma once
// What the plug-in's fuzz targets play the host with: a component handler that
// checks every edit a host would record, and streams for the state calls.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace cranzel::fuzz {

// Unlike assert, this stays active in builds that define NDEBUG.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// An object the target owns on its stack: reference counts are not followed.
#define CRANZEL_FUZZ_UNKNOWN(Interface)                                                            \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override { \
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||                           \
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {                 \
            *obj = static_cast<Interface*>(this);                                                  \
            return Steinberg::kResultOk;                                                           \
        }                                                                                          \
        *obj = nullptr;                                                                            \
        return Steinberg::kNoInterface;                                                            \
    }                                                                                              \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                                   \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

// Every value a host is given lies in [0, 1]; gestures come in pairs.
class CheckingHandler final : public Steinberg::Vst::IComponentHandler {
public:
    // The counts keep nothing alive, so the handler must outlive the plug-in's use of it. The
    // targets declare it after the plug-in's pointer, so it is destroyed first; that is why they
    // call setComponentHandler(nullptr) before returning.
    CRANZEL_FUZZ_UNKNOWN(Steinberg::Vst::IComponentHandler)

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
        // insert reports false for an id already in the set, so a second begin before the matching
        // end aborts. Gestures on different parameters may overlap.
        Check(open_.insert(id).second);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue value) override {
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
        // erase returns 0 when the id has no open gesture, so an end without a begin, or a second
        // end, aborts.
        Check(open_.erase(id) == 1);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

    // Meaningful only once the plug-in has had its chance to finish, such as after the editor is
    // closed or the component terminated.
    bool AllEnded() const { return open_.empty(); }

private:
    std::set<Steinberg::Vst::ParamID> open_;
};

// A stream over fixed bytes that hands them out in pieces of fuzzed sizes and answers
// with fuzzed result codes, as hosts' streams do: short reads, reads that fail with
// or without bytes, and a count that may be left out.
class PieceStream final : public Steinberg::IBStream {
public:
    struct Piece {
        uint8_t size;  // 255: as much as asked
        uint8_t code;  // what the read answers
    };
    // The bytes are only viewed and must outlive the stream, while the pieces are taken over by
    // value.
    PieceStream(std::span<const uint8_t> bytes, std::vector<Piece> pieces)
        : bytes_(bytes), pieces_(std::move(pieces)) {}
    CRANZEL_FUZZ_UNKNOWN(Steinberg::IBStream)

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override {
        // Cleared first, so a refused call, and a read whose count is left out below, both report
        // 0.
        if (numBytesRead) *numBytesRead = 0;
        if (numBytes < 0 || !buffer) return Steinberg::kInvalidArgument;
        // Without pieces, each read gives as much as is asked and left, with kResultOk and a true
        // count.
        Piece piece{255, 0};
        // One piece is used per accepted read, starting over after the last, so a short list still
        // shapes a long series of reads.
        if (!pieces_.empty()) piece = pieces_[next_++ % pieces_.size()];
        // position_ never exceeds the size, so this unsigned subtraction cannot wrap; at the end
        // it gives 0.
        std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(numBytes), bytes_.size() - position_);
        if (piece.size != 255) count = std::min<std::size_t>(count, piece.size);
        // Code 8 gives kResultFalse (8 % 5 is 3) and, being even, still delivers bytes; code 9
        // gives kInternalError (9 % 5 is 4) and, being odd, delivers none. With 10 bytes left, a
        // read of 8 under piece {4, 8} copies 4 bytes, reports 4 and answers kResultFalse.
        const Steinberg::tresult code = piece.code % 5 == 3   ? Steinberg::kResultFalse
                                        : piece.code % 5 == 4 ? Steinberg::kInternalError
                                                              : Steinberg::kResultOk;
        if (code != Steinberg::kResultOk && piece.code % 2) count = 0;  // a failure with or without bytes
        std::memcpy(buffer, bytes_.data() + position_, count);
        // The position moves by what was copied even when the read answers a failure, so those
        // bytes are not handed out again by the next read.
        position_ += count;
        // Code 6 succeeds and copies its bytes, yet the count stays at the 0 set above, since 6 %
        // 7 is 6.
        if (numBytesRead && piece.code % 7 != 6) *numBytesRead = static_cast<Steinberg::int32>(count);
        return code;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32* written) override {
        if (written) *written = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override {
        // Any mode other than set or current counts from the end.
        Steinberg::int64 base = mode == kIBSeekSet   ? 0
                                : mode == kIBSeekCur ? static_cast<Steinberg::int64>(position_)
                                                     : static_cast<Steinberg::int64>(bytes_.size());
        const Steinberg::int64 target = base + pos;
        // The end itself is a valid target, where the next read gives 0 bytes. A refused seek
        // leaves both the position and the result untouched.
        if (target < 0 || target > static_cast<Steinberg::int64>(bytes_.size())) return Steinberg::kResultFalse;
        position_ = static_cast<std::size_t>(target);
        if (result) *result = target;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        if (pos) *pos = static_cast<Steinberg::int64>(position_);
        return Steinberg::kResultOk;
    }

private:
    std::span<const uint8_t> bytes_;
    std::vector<Piece> pieces_;
    std::size_t position_ = 0;
    std::size_t next_ = 0;
};

// A growing stream that writes and reads back whole.
class MemoryStream final : public Steinberg::IBStream {
public:
    CRANZEL_FUZZ_UNKNOWN(Steinberg::IBStream)

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override {
        // A negative request counts as 0. Reading at the end is a success with a count of 0, so
        // the count, not the result code, tells the caller that the data is finished.
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(numBytes, 0)), bytes.size() - position_);
        if (count) std::memcpy(buffer, bytes.data() + position_, count);
        position_ += count;
        if (numBytesRead) *numBytesRead = static_cast<Steinberg::int32>(count);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* written) override {
        const auto* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(position_), from, from + numBytes);
        position_ += static_cast<std::size_t>(numBytes);
        if (written) *written = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override {
        const Steinberg::int64 base = mode == kIBSeekSet   ? 0
                                      : mode == kIBSeekCur ? static_cast<Steinberg::int64>(position_)
                                                           : static_cast<Steinberg::int64>(bytes.size());
        // Keeps the position within the bytes, which the subtraction in read depends on.
        if (base + pos < 0 || base + pos > static_cast<Steinberg::int64>(bytes.size())) return Steinberg::kResultFalse;
        position_ = static_cast<std::size_t>(base + pos);
        if (result) *result = base + pos;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        if (pos) *pos = static_cast<Steinberg::int64>(position_);
        return Steinberg::kResultOk;
    }
    // Appending leaves the position at the end, so reading back through the same object has to
    // start with this call.
    void Rewind() { position_ = 0; }

    // Open to the targets, which take a written state from here or assign one to a fresh stream,
    // whose position is still 0. Shortening it below the current position would break read's
    // subtraction.
    std::vector<uint8_t> bytes;

private:
    std::size_t position_ = 0;
};

}  // namespace cranzel::fuzz
