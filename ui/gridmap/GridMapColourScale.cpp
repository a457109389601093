/*
 * Turns reference counts into ramp colours. position maps a count to 0 ... 1, linearly from 1 to
 * the maximum, or for maxima above 16 by the logarithm of the count to the base of the maximum.
 * RampColour then interpolates linearly between the two neighbouring stops of the nine.
 */
#include "ui/gridmap/GridMapColourScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace velkar::ui {
namespace {

// Evenly spaced stops of a perceptually uniform ramp, dark blue-violet to yellow.
constexpr std::array<std::array<int, 3>, 9> kStops{{{68, 1, 84},
                                                    {71, 44, 122},
                                                    {59, 81, 139},
                                                    {44, 113, 142},
                                                    {33, 144, 141},
                                                    {39, 173, 129},
                                                    {92, 200, 99},
                                                    {170, 220, 50},
                                                    {253, 231, 37}}};

} // namespace

// A negative maximum is treated as 0, for which every cell is empty.
GridMapColourScale::GridMapColourScale(std::int32_t maxCount) : max_(std::max(0, maxCount)) {}

QRgb GridMapColourScale::RampColour(double t) {
    t = std::clamp(t, 0.0, 1.0) * (kStops.size() - 1);
    // E.g. t = 0.3 becomes 2.4, so stops 2 and 3 are mixed with f = 0.4. Capping a at 7 makes t =
    // 1 give stop 7 with f = 1, the last stop, without reading past the array.
    const std::size_t a = std::min(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(a);
    auto mix = [&](int c) {
        return static_cast<int>(std::lround(kStops[a][c] + f * (kStops[a + 1][c] - kStops[a][c])));
    };
    return qRgb(mix(0), mix(1), mix(2));
}

double GridMapColourScale::position(std::int32_t count) const {
    // With a maximum of 1, every count gets the middle of the ramp, and division by log 1 or by 0
    // is avoided.
    if (max_ <= 1) return 0.5;
    const double c = std::clamp(count, 1, max_);
    // E.g. max 100, count 10: log 10 / log 100 = 0.5. Linear case: max 8, count 4 gives 3 / 7.
    if (logarithmic()) return std::log(c) / std::log(static_cast<double>(max_));
    return (c - 1) / static_cast<double>(max_ - 1);
}

QRgb GridMapColourScale::colourFor(std::int32_t count) const {
    if (count <= 0 || max_ == 0) return kEmpty;
    return RampColour(position(count));
}

std::vector<std::int32_t> GridMapColourScale::legendCounts() const {
    std::vector<std::int32_t> counts;
    if (max_ == 0) return counts;
    if (!logarithmic()) {
        // E.g. max 8 gives 1 ... 7; max 16 gives step 4, so 1, 5, 9, 13. The maximum is appended
        // afterwards.
        const std::int32_t step = max_ <= 8 ? 1 : (max_ + 4) / 5;
        for (std::int32_t c = 1; c < max_; c += step) counts.push_back(c);
    } else {
        // 1, 2, 5, 10, 20, 50, ... below the maximum, thinned to a few decades.
        for (std::int64_t decade = 1; decade < max_; decade *= 10)
            for (std::int64_t m : {1, 2, 5})
                if (decade * m < max_) counts.push_back(static_cast<std::int32_t>(decade * m));
        // E.g. max 1000 gives nine labels from 1 to 500, thinned to 1, 10, 100; max 300 keeps its
        // eight.
        if (counts.size() > 8) {
            std::vector<std::int32_t> thinned;
            for (std::int32_t c : counts)
                if (std::to_string(c)[0] == '1') thinned.push_back(c);
            counts = thinned;
        }
    }
    // The loops stop below the maximum, so it ends the list exactly once.
    counts.push_back(max_);
    return counts;
}

} // namespace velkar::ui
