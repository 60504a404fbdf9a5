#pragma once
// HostStream: a host's in-memory stream for a plug-in's state, with the habits real
// hosts' streams have: it may hand out only so many bytes per read, it may answer a
// read it cannot fill with an error (only at its end, or for every short read, still
// delivering the bytes it had), and one particular read may fail with its bytes
// delivered. Writes extend it; it counts the calls of both kinds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

#include "ref_counted.h"

namespace cranzel::test {

enum class ReadErrors {
    kNever,        // a read at the end succeeds with 0 bytes
    kAtEnd,        // a read that finds no byte left fails
    kOnShortReads  // a read that delivers fewer bytes than asked fails, with those bytes
};

class HostStream final : public host::RefCounted<HostStream, Steinberg::IBStream> {
public:
    explicit HostStream(std::vector<uint8_t> content = {}, ReadErrors errors = ReadErrors::kNever,
                        Steinberg::int32 maxPerRead = std::numeric_limits<Steinberg::int32>::max())
        : bytes(std::move(content)), readErrors(errors), pieceLimit(maxPerRead) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override {
        const int index = reads++;
        if (numBytes < 0 || (numBytes > 0 && !buffer)) return Steinberg::kInvalidArgument;
        const std::size_t left = cursor < bytes.size() ? bytes.size() - cursor : 0;
        const std::size_t n =
            std::min({static_cast<std::size_t>(numBytes), static_cast<std::size_t>(std::max(pieceLimit, 0)), left});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(cursor), n, static_cast<uint8_t*>(buffer));
        cursor += n;
        if (numBytesRead) *numBytesRead = static_cast<Steinberg::int32>(n);
        const bool failed = index == failingRead || (readErrors == ReadErrors::kAtEnd && n == 0 && numBytes > 0) ||
                            (readErrors == ReadErrors::kOnShortReads && n < static_cast<std::size_t>(numBytes));
        return failed ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override {
        ++writes;
        if (numBytes < 0 || (numBytes > 0 && !buffer)) return Steinberg::kInvalidArgument;
        const auto n = static_cast<std::size_t>(numBytes);
        bytes.resize(std::max(bytes.size(), cursor + n));
        std::copy_n(static_cast<const uint8_t*>(buffer), n, bytes.begin() + static_cast<std::ptrdiff_t>(cursor));
        cursor += n;
        if (numBytesWritten) *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    // Within the bytes only: a seek before the start or past the end fails.
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override {
        Steinberg::int64 target = pos;
        if (mode == kIBSeekCur) target += static_cast<Steinberg::int64>(cursor);
        if (mode == kIBSeekEnd) target += static_cast<Steinberg::int64>(bytes.size());
        if (target < 0 || target > static_cast<Steinberg::int64>(bytes.size())) return Steinberg::kResultFalse;
        cursor = static_cast<std::size_t>(target);
        if (result) *result = target;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        if (!pos) return Steinberg::kInvalidArgument;
        *pos = static_cast<Steinberg::int64>(cursor);
        return Steinberg::kResultOk;
    }

    std::vector<uint8_t> bytes;
    std::size_t cursor = 0;
    ReadErrors readErrors;
    Steinberg::int32 pieceLimit;  // the most bytes one read delivers
    int failingRead = -1;         // 0-based index of a read that reports kResultFalse with its bytes
    int reads = 0;
    int writes = 0;
};

}  // namespace cranzel::test
