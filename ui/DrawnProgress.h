#pragma once
#include <cstdint>

class QProgressBar;

namespace velkar::ui {

// A progress bar driven through many small steps. Every setValue makes the
// bar format its text and measure itself, even when nothing it draws would
// change; this passes a value on only when the filled length in pixels or
// the percentage the bar can show differs from what it shows now.
class DrawnProgress {
public:
    // Sets `bar`'s range to 0 ... maximum (at least 1) and its value to 0.
    DrawnProgress(QProgressBar* bar, std::int32_t maximum);
    // Sets the bar's value to `value` when that changes what it draws, and
    // always when `value` is the maximum, so that the bar ends full.
    void advance(std::int32_t value);
    std::int32_t maximum() const { return maximum_; }

private:
    struct Drawn {
        std::int64_t pixels, percent;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawnAt(std::int32_t value) const;
    // The smallest value above `value` that draws differently from `shown_`.
    std::int64_t nextChangeAfter(std::int32_t value) const;

    QProgressBar* bar_;
    std::int32_t maximum_;
    std::int64_t length_; // the bar's length along its direction, in pixels
    bool percentShown_;
    Drawn shown_;
    // Values from the last one passed on up to below this draw as shown_:
    // an insertion over a million cells then costs a compare per cell.
    std::int32_t last_ = 0;
    std::int64_t next_ = 0;
};

} // namespace velkar::ui
