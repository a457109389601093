#include "ui/DrawnProgress.h"

#include <QProgressBar>

#include <algorithm>

namespace velkar::ui {

DrawnProgress::DrawnProgress(QProgressBar* bar, std::int32_t maximum) : bar_(bar), maximum_(std::max(maximum, 1)) {
    bar_->setRange(0, maximum_);
    bar_->setValue(0);
    // The groove lies inside the widget: its whole length is an upper bound
    // on the pixels the fill can take, so no visible step is skipped.
    length_ = std::max(1, bar_->orientation() == Qt::Horizontal ? bar_->width() : bar_->height());
    percentShown_ = bar_->isTextVisible();
    shown_ = drawnAt(0);
    next_ = nextChangeAfter(0);
}

DrawnProgress::Drawn DrawnProgress::drawnAt(std::int32_t value) const {
    const std::int64_t v = std::clamp(value, 0, maximum_);
    return {v * length_ / maximum_, percentShown_ ? v * 100 / maximum_ : 0};
}

std::int64_t DrawnProgress::nextChangeAfter(std::int32_t value) const {
    // drawnAt only grows with the value: the next change is where the next
    // pixel, or the next percent, is first reached.
    const auto firstReaching = [&](std::int64_t step, std::int64_t steps) {
        return step > steps ? std::int64_t{maximum_} + 1 : (step * maximum_ + steps - 1) / steps;
    };
    std::int64_t next = firstReaching(shown_.pixels + 1, length_);
    if (percentShown_) next = std::min(next, firstReaching(shown_.percent + 1, 100));
    return std::max<std::int64_t>(next, std::int64_t{value} + 1);
}

void DrawnProgress::advance(std::int32_t value) {
    const bool unchanged = value >= last_ && value < next_;
    if (unchanged && value != maximum_) return;
    last_ = value;
    const Drawn drawn = unchanged ? shown_ : drawnAt(value);
    if (drawn != shown_ || value == maximum_) {
        shown_ = drawn;
        bar_->setValue(value);
    }
    next_ = nextChangeAfter(value);
}

} // namespace velkar::ui
