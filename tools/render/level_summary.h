#pragma once
// The levels a render reports: peak and RMS of the finite samples, and how many
// samples were not finite (NaN or infinite), which no level in decibels can show.

#include <span>

namespace cranzel::render {

class LevelSummary {
public:
    void Add(std::span<const float> samples) noexcept;

    double Peak() const noexcept { return peak_; }
    // 0 when no sample was finite.
    double Rms() const noexcept;
    long long NonFinite() const noexcept { return nonFinite_; }

private:
    double peak_ = 0.0;
    double sumSquares_ = 0.0;
    long long finite_ = 0;
    long long nonFinite_ = 0;
};

}  // namespace cranzel::render
