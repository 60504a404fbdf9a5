/*
 * Sets up a plug-in parameter and converts it between its plain value, its normalised position and
 * its display text. The setup methods for stepped kinds record their kind and then go through the
 * continuous setup, which stores the range, step and shape before the texts are added. Plain and
 * normalised values meet in the shape, with rounding and clamping applied on both routes.
 * Formatting tries the display function, then a fixed text, then a number; parsing tries the fixed
 * texts first and then, for numeric kinds, a number.
 */
#include "framework/param.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/c_locale.h"

namespace cranzel {
namespace {
// Copies at most size - 1 bytes and always terminates.
template <std::size_t N>
void CopyText(char (&field)[N], const char* text) noexcept {
    // The zero fill supplies the terminator, since strncpy adds none when the text fills all N - 1
    // bytes; a null text leaves the field empty.
    std::memset(field, 0, N);
    if (text) std::strncpy(field, text, N - 1);
}

std::string CutDisplay(const char* text) {
    std::string s(text);
    if (s.size() > static_cast<std::size_t>(IParam::kMaxDisplayLength)) s.resize(IParam::kMaxDisplayLength);
    return s;
}

// The longest prefix of `text` (after leading white space) that reads as a decimal
// number: [sign] digits [. digits] [exponent]; nothing when there is none.
// Hexadecimal, "inf" and "nan" are not numbers here.
std::optional<double> ParseDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, digits = true;
    }
    // A digit on either side of the point is enough, so "5." and ".5" pass while "-" and "." do
    // not.
    if (!digits) return std::nullopt;
    if (*p == 'e' || *p == 'E') {
        // The exponent is taken only if a digit follows it; "3e" and "3 e5" both read as 3.
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9') ++e;
            p = e;
        }
    }
    // The whole prefix, however long: cutting it could drop an exponent.
    const std::string number(start, p);
    return ParseDoubleC(number.c_str(), nullptr);
}
}  // namespace

void Shape::Init(const IParam&) {}

std::unique_ptr<Shape> ShapeLinear::Clone() const { return std::make_unique<ShapeLinear>(); }

double ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const {
    return (param.MaxValue() - param.MinValue()) * normalized + param.MinValue();
}

double ShapeLinear::ValueToNormalized(double value, const IParam& param) const {
    // With a range of -60 to 12, the value -24 gives 36 / 72 = 0.5.
    return (value - param.MinValue()) / (param.MaxValue() - param.MinValue());
}

IParam::IParam() : shape_(std::make_unique<ShapeLinear>()) {}

void IParam::InitFloat(const char* name, double defaultValue, double minValue, double maxValue, double step,
                       const char* label, const char* group, uint32_t flags, const Shape& shape,
                       DisplayFunction displayFunction) {
    // InitBool, InitInt and InitEnum set their kind before calling here, so only a direct call
    // becomes Float.
    if (kind_ == ParamKind::None) kind_ = ParamKind::Float;
    CopyText(name_, name);
    CopyText(label_, label);
    CopyText(group_, group);
    minValue_ = minValue;
    // Keeps the range at least one step wide, so a positive step spares the linear shape a
    // division by zero; an enum with one text gets the range 0 to 1.
    maxValue_ = std::max(minValue + step, maxValue);
    step_ = step;
    defaultValue_ = defaultValue;
    flags_ = flags;
    displayFunction_ = std::move(displayFunction);
    // Constrain reads the range, step and flags, so these must be stored first.
    value_.exchange(Constrain(defaultValue), std::memory_order_relaxed);

    displayPrecision_ = 0;
    // Counts the decimals the step needs, at most six: 0.25 becomes 2.5, then 25, giving two.
    for (double work = step; work != std::floor(work) && displayPrecision_ < 6; work *= 10.0) ++displayPrecision_;

    // The parameter owns a copy because the argument may be a temporary; Init runs last so that a
    // shape can read the finished range.
    shape_ = shape.Clone();
    shape_->Init(*this);
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, const char* group, uint32_t flags,
                      const char* offText, const char* onText) {
    if (kind_ == ParamKind::None) kind_ = ParamKind::Bool;
    InitFloat(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, group, flags | kFlagStepped);
    AddDisplayText(0.0, offText);
    AddDisplayText(1.0, onText);
}

void IParam::InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label,
                     const char* group, uint32_t flags) {
    if (kind_ == ParamKind::None) kind_ = ParamKind::Int;
    InitFloat(name, defaultValue, minValue, maxValue, 1.0, label, group, flags | kFlagStepped);
}

void IParam::InitEnum(const char* name, int defaultValue, const std::vector<std::string>& texts, const char* label,
                      const char* group, uint32_t flags) {
    if (kind_ == ParamKind::None) kind_ = ParamKind::Enum;
    const int last = std::max(0, static_cast<int>(texts.size()) - 1);
    InitFloat(name, defaultValue, 0.0, last, 1.0, label, group, flags | kFlagStepped);
    for (std::size_t i = 0; i < texts.size(); ++i) AddDisplayText(static_cast<double>(i), texts[i].c_str());
}

void IParam::AddDisplayText(double value, const char* text) {
    DisplayTextEntry entry;
    entry.value = value;
    CopyText(entry.text, text);
    displayTexts_.push_back(entry);
}

double IParam::Constrain(double value) const noexcept {
    // Multiples count from zero, not from the minimum, and clamping follows because a bound need
    // not be a multiple.
    if (flags_ & kFlagStepped) value = RoundHalfAway(value / step_) * step_;
    // The argument order matters: a NaN fails the comparison in std::max and ends up as the
    // minimum.
    return std::min(maxValue_, std::max(minValue_, value));
}

double IParam::ToNormalized(double value) const noexcept {
    const double n = shape_->ValueToNormalized(Constrain(value), *this);
    return std::min(1.0, std::max(0.0, n));
}

double IParam::FromNormalized(double normalized) const noexcept {
    return Constrain(shape_->NormalizedToValue(normalized, *this));
}

const char* IParam::DisplayTextFor(double value) const noexcept {
    // The match is exact, and the first of two entries with the same value wins.
    for (const DisplayTextEntry& entry : displayTexts_)
        if (entry.value == value) return entry.text;
    return nullptr;
}

std::string IParam::FormatDisplay(double normalized) const {
    double v = FromNormalized(normalized);
    if (displayFunction_) {
        std::string text;
        displayFunction_(v, text);
        if (text.size() > static_cast<std::size_t>(kMaxDisplayLength)) text.resize(kMaxDisplayLength);
        return text;
    }
    // An empty fixed text falls through to the number.
    if (const char* fixed = DisplayTextFor(v); fixed && fixed[0]) return CutDisplay(fixed);

    if (flags_ & kFlagNegateDisplay) v = -v;
    if (v == 0.0) v = 0.0;  // never show a negative zero with a minus sign

    char text[64];
    if (displayPrecision_ == 0) {
        const double rounded = RoundHalfAway(v);
        // Converting a double outside the int range is undefined, so larger numbers are printed as
        // doubles.
        if (rounded >= INT_MIN && rounded <= INT_MAX)
            FormatC(text, sizeof text, "%d", static_cast<int>(rounded));
        else
            FormatC(text, sizeof text, "%.0f", rounded);
    } else if ((flags_ & kFlagSignDisplay) && v != 0.0) {
        char format[16];
        // Builds the format from the precision: two decimals give "%+.2f".
        FormatC(format, sizeof format, "%%+.%df", displayPrecision_);
        FormatC(text, sizeof text, format, v);
    } else {
        FormatC(text, sizeof text, "%.*f", displayPrecision_, v);
    }
    return CutDisplay(text);
}

// The fallback 0 is constrained too, so a range of 20 to 100 yields its minimum.
double IParam::ParseDisplay(const char* text) const { return ParseDisplayIfValue(text).value_or(ToNormalized(0.0)); }

std::optional<double> IParam::ParseDisplayIfValue(const char* text) const {
    for (const DisplayTextEntry& entry : displayTexts_)
        if (std::strcmp(entry.text, text) == 0) return ToNormalized(entry.value);
    if (kind_ == ParamKind::Enum || kind_ == ParamKind::Bool) return std::nullopt;
    const std::optional<double> number = ParseDecimal(text);
    if (!number) return std::nullopt;
    // Undoes the negation made for display: "-6" typed into a negated parameter means plain 6.
    return ToNormalized((flags_ & kFlagNegateDisplay) ? -*number : *number);
}

}  // namespace cranzel
