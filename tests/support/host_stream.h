#pragma once
// PieceStream: a host's read-only stream over stored state, with the habits real
// hosts' streams have: it may hand out only so many bytes per read, and it may
// answer a read it cannot fill with an error, either only at its end or for every
// short read (still delivering the bytes it had).

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

#include "ref_counted.h"

namespace cranzel::test {

enum class ReadErrors {
    kNever,        // a read at the end succeeds with 0 bytes
    kAtEnd,        // a read that finds no byte left fails
    kOnShortReads  // a read that delivers fewer bytes than asked fails, with those bytes
};

class PieceStream final : public host::RefCounted<PieceStream, Steinberg::IBStream> {
public:
    explicit PieceStream(std::vector<uint8_t> bytes, ReadErrors errors = ReadErrors::kAtEnd,
                         Steinberg::int32 maxPerRead = std::numeric_limits<Steinberg::int32>::max())
        : bytes_(std::move(bytes)), errors_(errors), maxPerRead_(maxPerRead) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override {
        ++reads_;
        if (numBytes < 0 || (numBytes > 0 && !buffer)) return Steinberg::kInvalidArgument;
        const std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        const std::size_t n =
            std::min({static_cast<std::size_t>(numBytes), static_cast<std::size_t>(maxPerRead_), left});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, static_cast<uint8_t*>(buffer));
        position_ += n;
        if (numBytesRead) *numBytesRead = static_cast<Steinberg::int32>(n);
        const bool failed = (errors_ == ReadErrors::kAtEnd && n == 0 && numBytes > 0) ||
                            (errors_ == ReadErrors::kOnShortReads && n < static_cast<std::size_t>(numBytes));
        return failed ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override {
        ++writes_;
        if (numBytesWritten) *numBytesWritten = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override {
        Steinberg::int64 base = 0;
        if (mode == kIBSeekCur) base = static_cast<Steinberg::int64>(position_);
        if (mode == kIBSeekEnd) base = static_cast<Steinberg::int64>(bytes_.size());
        if (base + pos < 0) return Steinberg::kResultFalse;
        position_ = static_cast<std::size_t>(base + pos);
        if (result) *result = base + pos;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        if (!pos) return Steinberg::kInvalidArgument;
        *pos = static_cast<Steinberg::int64>(position_);
        return Steinberg::kResultOk;
    }

    int Reads() const { return reads_; }
    int Writes() const { return writes_; }

private:
    std::vector<uint8_t> bytes_;
    ReadErrors errors_;
    Steinberg::int32 maxPerRead_;
    std::size_t position_ = 0;
    int reads_ = 0;
    int writes_ = 0;
};

}  // namespace cranzel::test
