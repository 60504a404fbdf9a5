#pragma once
// The host's features, as both descriptors look them up.

#include <string_view>

#include <lv2/core/lv2.h>

namespace cranzel {

// [any thread] The data of the feature `uri` in the host's null-terminated list, or null
// when the host does not offer it (or offers no list).
inline const void* Lv2FeatureData(const LV2_Feature* const* features, const char* uri) noexcept {
    if (!features) return nullptr;
    for (const LV2_Feature* const* f = features; *f; ++f)
        if ((*f)->URI && std::string_view((*f)->URI) == uri) return (*f)->data;
    return nullptr;
}

}  // namespace cranzel
