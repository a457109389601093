#pragma once
#include <QRgb>

#include <cstdint>
#include <vector>

namespace velkar::ui {

// The colours of the grid map's cells by ReferenceCount: an empty cell in a
// pale background colour, counts 1 ... max along a dark-to-light ramp of
// steadily rising lightness; linear for small maxima, logarithmic above.
class GridMapColourScale {
public:
    static constexpr QRgb kEmpty = qRgb(0xF4, 0xF2, 0xEC);
    static constexpr std::int32_t kLinearUpTo = 16; // larger maxima get a log scale

    explicit GridMapColourScale(std::int32_t maxCount = 0);

    std::int32_t maxCount() const { return max_; }
    bool logarithmic() const { return max_ > kLinearUpTo; }
    // The colour of a cell with `count` references; kEmpty for 0 or less,
    // the top of the ramp for counts above the maximum.
    QRgb colourFor(std::int32_t count) const;
    // Where `count` stands on the ramp, 0 ... 1 (count clamped to 1 ... max).
    double position(std::int32_t count) const;
    // The colour at position t (0 ... 1) of the ramp.
    static QRgb RampColour(double t);
    // The counts the legend labels, rising from 1 to the maximum (empty when
    // the maximum is 0).
    std::vector<std::int32_t> legendCounts() const;

private:
    std::int32_t max_;
};

} // namespace velkar::ui
