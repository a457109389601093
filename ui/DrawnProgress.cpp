#include "ui/DrawnProgress.h"

#include <QProgressBar>

#include <algorithm>

namespace velkar::ui {

DrawnProgress::DrawnProgress(QProgressBar* bar, std::int32_t maximum)
    : bar_(bar), maximum_(std::max(maximum, 1)) {
    bar_->setRange(0, maximum_);
    bar_->setValue(0);
    // The groove lies inside the widget: its whole length is an upper bound
    // on the pixels the fill can take, so no visible step is skipped.
    length_ = std::max(1, bar_->orientation() == Qt::Horizontal ? bar_->width() : bar_->height());
    percentShown_ = bar_->isTextVisible();
    shown_ = drawnAt(0);
}

DrawnProgress::Drawn DrawnProgress::drawnAt(std::int32_t value) const {
    const std::int64_t v = std::clamp(value, 0, maximum_);
    return {v * length_ / maximum_, percentShown_ ? v * 100 / maximum_ : 0};
}

void DrawnProgress::advance(std::int32_t value) {
    const Drawn drawn = drawnAt(value);
    if (drawn == shown_ && value != maximum_) return;
    shown_ = drawn;
    bar_->setValue(value);
}

} // namespace velkar::ui
