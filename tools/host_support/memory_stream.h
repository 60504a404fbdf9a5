#pragma once
// MemoryStream: a growable in-memory IBStream, as hosts hand plug-ins for their
// state: writes extend it, reads deliver what is left (0 bytes at the end, with
// kResultOk), seeks past the end extend it with zeros.

#include <cstdint>
#include <utility>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

#include "ref_counted.h"

namespace cranzel::host {

class MemoryStream final : public RefCounted<MemoryStream, Steinberg::IBStream> {
public:
    MemoryStream() = default;
    // Positioned at the start of `bytes`, as a host hands a stored state to setState.
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // [any thread, one call at a time] IBStream.
    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    // [ui] Everything written so far, whatever the position.
    const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
    void Rewind() noexcept { position_ = 0; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace cranzel::host
