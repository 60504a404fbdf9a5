/*
 * Keeps a byte vector and a single position that reads and writes share, so after writing, a
 * caller must seek back or Rewind to read the same bytes. The position never passes the end of the
 * vector.
 */
#include "memory_stream.h"

#include <algorithm>

namespace cranzel::host {
using namespace Steinberg;

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
    const std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    // With 10 bytes and the position at 8, a request for 4 delivers 2 and reports that count.
    const std::size_t n = std::min(static_cast<std::size_t>(numBytes), left);
    std::copy_n(bytes_.data() + position_, n, static_cast<uint8_t*>(buffer));
    position_ += n;
    if (numBytesRead) *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
    const auto n = static_cast<std::size_t>(numBytes);
    // The max keeps the tail when overwriting: in 10 bytes, writing 4 at position 2 leaves the
    // size at 10, at position 8 it grows to 12.
    bytes_.resize(std::max(bytes_.size(), position_ + n));
    std::copy_n(static_cast<const uint8_t*>(buffer), n, bytes_.data() + position_);
    position_ += n;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64>(position_);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(bytes_.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64 target = base + pos;
    // Returns before the position or the result is touched.
    if (target < 0) return kResultFalse;
    position_ = static_cast<std::size_t>(target);
    if (position_ > bytes_.size()) bytes_.resize(position_);
    if (result) *result = target;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = static_cast<int64>(position_);
    return kResultOk;
}

}  // namespace cranzel::host
