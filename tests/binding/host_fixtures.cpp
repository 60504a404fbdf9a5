#include "host_fixtures.h"

#include <algorithm>
#include <cstring>

namespace cranzel::test {
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

tresult PLUGIN_API TestStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    const int index = reads++;
    const std::size_t left = bytes.size() - std::min(cursor, bytes.size());
    const std::size_t count =
        std::min({left, static_cast<std::size_t>(std::max(numBytes, 0)), static_cast<std::size_t>(pieceLimit)});
    if (count > 0) std::memcpy(buffer, bytes.data() + cursor, count);
    cursor += count;
    if (numBytesRead) *numBytesRead = static_cast<int32>(count);
    if (index == failingRead) return kResultFalse;
    if (count == 0 && numBytes > 0 && errorAtEnd) return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API TestStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    ++writes;
    if (numBytes > 0) {
        if (cursor + static_cast<std::size_t>(numBytes) > bytes.size())
            bytes.resize(cursor + static_cast<std::size_t>(numBytes));
        std::memcpy(bytes.data() + cursor, buffer, static_cast<std::size_t>(numBytes));
        cursor += static_cast<std::size_t>(numBytes);
    }
    if (numBytesWritten) *numBytesWritten = std::max(numBytes, 0);
    return kResultOk;
}

tresult PLUGIN_API TestStream::seek(int64 pos, int32 mode, int64* result) {
    int64 target = pos;
    if (mode == kIBSeekCur) target += static_cast<int64>(cursor);
    if (mode == kIBSeekEnd) target += static_cast<int64>(bytes.size());
    if (target < 0 || target > static_cast<int64>(bytes.size())) return kResultFalse;
    cursor = static_cast<std::size_t>(target);
    if (result) *result = target;
    return kResultOk;
}

tresult PLUGIN_API TestStream::tell(int64* pos) {
    if (!pos) return Steinberg::kInvalidArgument;
    *pos = static_cast<int64>(cursor);
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setInt(AttrID id, int64 value) {
    ints_[id] = value;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getInt(AttrID id, int64& value) {
    const auto found = ints_.find(id);
    if (found == ints_.end()) return kResultFalse;
    value = found->second;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setString(AttrID id, const Steinberg::Vst::TChar* string) {
    strings_[id] = string;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getString(AttrID id, Steinberg::Vst::TChar* string, Steinberg::uint32 sizeInBytes) {
    const auto found = strings_.find(id);
    if (found == strings_.end() || sizeInBytes < sizeof(Steinberg::Vst::TChar)) return kResultFalse;
    const std::size_t room = sizeInBytes / sizeof(Steinberg::Vst::TChar) - 1;
    const std::size_t n = std::min(room, found->second.size());
    std::copy_n(found->second.data(), n, string);
    string[n] = 0;
    return kResultOk;
}

tresult PLUGIN_API WideNameHost::getName(Steinberg::Vst::String128 name) {
    const std::size_t n = std::min<std::size_t>(name_.size(), 127);
    std::copy_n(name_.data(), n, name);
    name[n] = 0;
    return kResultOk;
}

std::vector<uint8_t> DoubleBytes(const std::vector<double>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

}  // namespace cranzel::test
