/*
 * Keeps a host's attributes in maps under the text of their id, hands UTF-16 texts out into fixed
 * buffers, cut to fit and ended with a zero, and lays doubles out as raw bytes.
 */
#include "host_fixtures.h"

#include <algorithm>
#include <cstring>

namespace cranzel::test {
using Steinberg::int64;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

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
    // Without room for the terminator, the subtraction below would wrap around to a huge count.
    if (found == strings_.end() || sizeInBytes < sizeof(Steinberg::Vst::TChar)) return kResultFalse;
    // The size comes in bytes: 16 bytes hold seven characters and the zero.
    const std::size_t room = sizeInBytes / sizeof(Steinberg::Vst::TChar) - 1;
    const std::size_t n = std::min(room, found->second.size());
    std::copy_n(found->second.data(), n, string);
    string[n] = 0;
    return kResultOk;
}

tresult PLUGIN_API WideNameHost::getName(Steinberg::Vst::String128 name) {
    // String128 has 128 places, the last kept for the zero.
    const std::size_t n = std::min<std::size_t>(name_.size(), 127);
    std::copy_n(name_.data(), n, name);
    name[n] = 0;
    return kResultOk;
}

std::vector<uint8_t> DoubleBytes(const std::vector<double>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    // An empty vector may have a null data(), which memcpy must not be given.
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

}  // namespace cranzel::test
