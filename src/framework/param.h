#pragma once
// IParam: one plug-in parameter. Holds the current plain value (atomic, shared by the
// audio, host and editor threads) and everything needed to present and exchange it:
// range, step, default, kind, flags, texts and the shape that maps plain values to
// the normalised range [0, 1] that hosts and the editor speak.
//
// Everything but the value is written once, by the plug-in constructor, and is
// read-only afterwards; only GetValue/SetValue are used across threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cranzel {

class IParam;

enum class ParamKind : int32_t { None = 0, Bool = 1, Int = 2, Enum = 3, Float = 4 };

enum ParamFlags : uint32_t {
    kFlagCannotAutomate = 1,  // the host is told the parameter cannot be automated
    kFlagStepped = 2,         // values are rounded to a whole multiple of the step before clamping
    kFlagNegateDisplay = 4,   // the displayed number is the negated value
    kFlagSignDisplay = 8,     // non-zero displayed numbers carry an explicit sign
};

// Maps between the plain range and [0, 1]. Owned by its parameter.
class Shape {
public:
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual void Init(const IParam& param);
    virtual int DisplayType() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
};

class ShapeLinear final : public Shape {
public:
    std::unique_ptr<Shape> Clone() const override;
    int DisplayType() const override { return 0; }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
};

struct DisplayTextEntry {
    double value = 0.0;
    char text[32] = {};
};

// Produces the display text for a plain value, instead of the numeric rules.
using DisplayFunction = std::function<void(double value, std::string& text)>;

class IParam {
public:
    static constexpr int kTextSize = 32;  // name, label and group: 31 characters + NUL
    static constexpr int kMaxDisplayLength = 32;

    IParam();  // uninitialised: kind None, range 0..1, step 1, a linear shape
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // [construction] Initialises a continuous parameter; a kind set before stays.
    void InitFloat(const char* name, double defaultValue, double minValue, double maxValue, double step,
                   const char* label = "", const char* group = "", uint32_t flags = 0,
                   const Shape& shape = ShapeLinear(), DisplayFunction displayFunction = {});
    // [construction] The other kinds: set the kind, then initialise as InitFloat does.
    void InitBool(const char* name, bool defaultValue, const char* label = "", const char* group = "",
                  uint32_t flags = 0, const char* offText = "off", const char* onText = "on");
    void InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
                 const char* group = "", uint32_t flags = 0);
    void InitEnum(const char* name, int defaultValue, const std::vector<std::string>& texts, const char* label = "",
                  const char* group = "", uint32_t flags = 0);
    // [construction] A fixed display text for one plain value.
    void AddDisplayText(double value, const char* text);

    // [any thread] The current plain value: an atomic load.
    double GetValue() const noexcept { return value_.load(std::memory_order_relaxed); }
    // [any thread] Constrains and stores atomically (an exchange).
    void SetValue(double value) noexcept { value_.exchange(Constrain(value), std::memory_order_relaxed); }
    // [any thread] SetValue(FromNormalized(normalized)): the host and editor paths.
    void SetNormalized(double normalized) noexcept { SetValue(FromNormalized(normalized)); }

    double Constrain(double value) const noexcept;
    double ToNormalized(double value) const noexcept;
    double FromNormalized(double normalized) const noexcept;
    double GetNormalized() const noexcept { return ToNormalized(GetValue()); }

    // [ui] Display text (at most 32 characters) for a normalised value, and back:
    // a display text of the parameter's own, else (but for Bool and Enum) a decimal
    // number at the text's start, negated for a negated display and brought into the
    // range. ParseDisplay takes any other text as 0; ParseDisplayIfValue gives nothing
    // for it.
    std::string FormatDisplay(double normalized) const;
    double ParseDisplay(const char* text) const;
    std::optional<double> ParseDisplayIfValue(const char* text) const;
    // The display text entry for this exact plain value, or null.
    const char* DisplayTextFor(double value) const noexcept;

    ParamKind Kind() const noexcept { return kind_; }
    uint32_t Flags() const noexcept { return flags_; }
    double MinValue() const noexcept { return minValue_; }
    double MaxValue() const noexcept { return maxValue_; }
    double Step() const noexcept { return step_; }
    double DefaultValue() const noexcept { return defaultValue_; }
    int DisplayPrecision() const noexcept { return displayPrecision_; }
    const char* Name() const noexcept { return name_; }
    const char* Label() const noexcept { return label_; }
    const char* Group() const noexcept { return group_; }
    const Shape& GetShape() const noexcept { return *shape_; }
    const std::vector<DisplayTextEntry>& DisplayTexts() const noexcept { return displayTexts_; }
    bool CanAutomate() const noexcept { return !(flags_ & kFlagCannotAutomate); }

private:
    ParamKind kind_ = ParamKind::None;
    std::atomic<double> value_{0.0};
    double minValue_ = 0.0;
    double maxValue_ = 1.0;
    double step_ = 1.0;
    double defaultValue_ = 0.0;
    int32_t displayPrecision_ = 0;
    uint32_t flags_ = 0;
    char name_[kTextSize] = {};
    char label_[kTextSize] = {};
    char group_[kTextSize] = {};
    std::unique_ptr<Shape> shape_;
    DisplayFunction displayFunction_;
    std::vector<DisplayTextEntry> displayTexts_;
};

static_assert(std::atomic<double>::is_always_lock_free, "parameter values must be lock-free");

// Rounds halves away from zero, as every rounding of the framework does.
inline double RoundHalfAway(double x) noexcept { return __builtin_round(x); }

}  // namespace cranzel
