/*
 * Keeps running totals across calls to Add, so a stream's levels can be gathered block by block.
 */
#include "level_summary.h"

#include <algorithm>
#include <cmath>

namespace cranzel::render {

void LevelSummary::Add(std::span<const float> samples) noexcept {
    for (const float sample : samples) {
        // One NaN or infinity in the sum would spoil the RMS for good.
        if (!std::isfinite(sample)) {
            ++nonFinite_;
            continue;
        }
        const double value = sample;
        peak_ = std::max(peak_, std::fabs(value));
        sumSquares_ += value * value;
        ++finite_;
    }
}

double LevelSummary::Rms() const noexcept {
    return finite_ > 0 ? std::sqrt(sumSquares_ / static_cast<double>(finite_)) : 0.0;
}

}  // namespace cranzel::render
