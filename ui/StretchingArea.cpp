/*
 * Positions the placed children from the geometry they had at the default size. Each resize
 * recomputes them from the difference between the present and the default size rather than from
 * the last layout, so the result depends only on the present size.
 */
#include "ui/StretchingArea.h"

#include <algorithm>
#include <climits>

#include <QResizeEvent>

namespace velkar::ui {
namespace {

// `start` and `length` along one axis after the area grew by `grown`.
void Apply(Stretch stretch, int grown, int& start, int& length) {
    if (stretch == Stretch::Grow) length += grown;
    else if (stretch == Stretch::Follow) start += grown;
}

} // namespace

StretchingArea::StretchingArea(QWidget* parent, QSize defaultSize, Shrinking shrinking)
    : QWidget(parent), defaultSize_(defaultSize), shrinking_(shrinking) {
    // Allowed still fixes the minimum height, so only the width can drop below the default.
    if (shrinking == Shrinking::Refused) setMinimumSize(defaultSize);
    else setMinimumHeight(defaultSize.height());
    resize(defaultSize);
}

QSize StretchingArea::sizeHint() const { return defaultSize_; }

void StretchingArea::place(QWidget* control, Stretch horizontal, Stretch vertical) {
    placed_.push_back({control, control->geometry(), horizontal, vertical});
}

void StretchingArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Refused, never smaller than the default: the scroll area around it shows the rest.
    const int least = shrinking_ == Shrinking::Allowed ? INT_MIN : 0;
    const int grownX = std::max(least, width() - defaultSize_.width());
    const int grownY = std::max(0, height() - defaultSize_.height());
    for (const Placed& p : placed_) {
        // QPointer turns null once the control is deleted, and its entry is then skipped.
        if (!p.control) continue;
        int x = p.atDefault.x(), w = p.atDefault.width(), y = p.atDefault.y(), h = p.atDefault.height();
        Apply(p.horizontal, grownX, x, w);
        Apply(p.vertical, grownY, y, h);
        p.control->setGeometry(x, y, w, h);
    }
    emit laidOut();
}

} // namespace velkar::ui
