#pragma once
// The editor's scale: how many physical pixels of the host's window one logical
// editor pixel takes. The editor's size and limits are kept in logical pixels (the
// page's CSS pixels); everything that crosses to the host or the browser in physical
// pixels goes through one scale and the two conversions below, so the size the host
// is told and the page it is shown can never disagree.
//
//   1. A host that scales its own user interface says so through the format's
//      content scale call: its factor wins while it is set.
//   2. Otherwise the desktop's scale for the editor's window decides (the platform
//      seam, platform/desktop_scale.h).
//   3. At scale 1 both conversions are the identity.
//
// Threads: [ui] like the editor's size; nothing here allocates.

#include <cstdint>
#include <optional>

namespace cranzel {

// A scale that can be used: positive and finite. Anything else is ignored wherever a
// scale is set, so a faulty host or desktop value can never divide by zero.
bool UsableScale(float scale) noexcept;

// [any thread] The physical length of `logical` pixels at `scale`: the ceiling of
// the single-precision product, kept inside int32. It is the same rule the browser's
// bounds follow, so a view of this size holds the page's scaled edge exactly.
int32_t ScaledLength(int32_t logical, float scale) noexcept;

// [any thread] The logical length of a window side `physical` pixels long: the
// largest length whose scaled length still fits in it (for physical lengths down to
// 0; below that the product's floor). ScaledLength and LogicalLength round-trip for
// every scale of 1 and above.
int32_t LogicalLength(int32_t physical, float scale) noexcept;

// The choice between the host's factor and the desktop's scale.
class ContentScale {
public:
    // The scale in force: the host's factor when it set one, else the desktop's.
    float Value() const noexcept { return hostFactor_ ? *hostFactor_ : desktop_; }
    bool HostFactorSet() const noexcept { return hostFactor_.has_value(); }

    // Each returns true when the scale in force changed. Unusable values are ignored.
    bool SetHostFactor(float factor) noexcept;
    bool SetDesktop(float scale) noexcept;

private:
    std::optional<float> hostFactor_;
    float desktop_ = 1.0f;
};

}  // namespace cranzel
