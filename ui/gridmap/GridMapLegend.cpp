/*
 * Paints the grid map's key as a fixed-width widget: a title naming the scale, a vertical ramp
 * with tick labels for the scale's legend counts, a swatch for empty cells, and four sample marks
 * in the view's colours. setScale stores the scale and schedules a repaint. paintEvent lays
 * everything out top-down, advancing a running y.
 */
#include "ui/gridmap/GridMapLegend.h"

#include <QPainter>

#include <cmath>

#include "ui/gridmap/GridMapView.h"

namespace velkar::ui {

GridMapLegend::GridMapLegend(QWidget* parent) : QWidget(parent) {
    // A fixed width keeps the label column steady, while the height stretches with the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void GridMapLegend::setScale(const GridMapColourScale& scale) {
    scale_ = scale;
    update();
}

QSize GridMapLegend::sizeHint() const { return {150, 300}; }

void GridMapLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height();
    const int left = 10, barWidth = 18, textLeft = left + barWidth + 8;
    int y = 8;

    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(left, y, width() - left, line), Qt::AlignLeft,
                     scale_.logarithmic() ? tr("References (log scale)") : tr("References per cell"));
    y += line + 8;

    // The ramp, the maximum at the top; below it the empty cell.
    const int keyHeight = 4 * (line + 6) + line + 16;
    const int barTop = y + line / 2;
    // The ramp ends above the room left for the empty swatch and the four key rows (keyHeight). It
    // is at least 40 pixels tall even in a short widget.
    const int barBottom = std::max(barTop + 40, height() - keyHeight - 2 * line - 16);
    if (scale_.maxCount() > 0) {
        const int span = barBottom - barTop;
        // Each pixel row takes its share of the span as a ramp position, 0 at the bottom and 1 at
        // the top. A span of 0 draws one row in the full colour.
        for (int row = 0; row <= span; ++row)
            painter.fillRect(left, barBottom - row, barWidth, 1,
                             QColor(GridMapColourScale::RampColour(span ? row / static_cast<double>(span) : 1)));
        painter.setPen(Qt::black);
        painter.drawRect(left, barTop, barWidth - 1, span);
        // Starting one line above barTop ensures the first label is never dropped for being too
        // close.
        int lastLabel = barTop - line; // labels are placed from the top down, the maximum first
        const auto counts = scale_.legendCounts();
        for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
            const int at = barBottom - static_cast<int>(std::lround(scale_.position(*it) * span));
            // A label closer than a line plus two pixels to the previous one is skipped. The
            // exception is counts.back(), which is drawn first in this reverse walk.
            if (at - lastLabel < line + 2 && *it != counts.back()) continue;
            painter.setPen(palette().windowText().color());
            painter.drawLine(left + barWidth, at, left + barWidth + 4, at);
            painter.drawText(QRect(textLeft, at - line / 2, width() - textLeft, line), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(*it));
            lastLabel = at;
        }
    }
    // The empty-cell swatch sits one line below the ramp's bottom.
    y = barBottom + line;
    painter.fillRect(left, y, barWidth, line, QColor(GridMapColourScale::kEmpty));
    painter.setPen(Qt::black);
    painter.drawRect(left, y, barWidth - 1, line - 1);
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(textLeft, y, width() - textLeft, line), Qt::AlignLeft | Qt::AlignVCenter,
                     scale_.maxCount() > 0 ? tr("0 (empty)") : tr("0 (no references)"));
    y += line + 16;

    // The marks drawn over the cells.
    auto key = [&](const QString& text, auto drawMark) {
        // save and restore keep each mark's pen from leaking into its label and into the next
        // mark.
        painter.save();
        drawMark(QRect(left, y, barWidth, line));
        painter.restore();
        painter.setPen(palette().windowText().color());
        painter.drawText(QRect(textLeft, y, width() - textLeft, line), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += line + 6;
    };
    key(tr("cube"), [&](QRect r) {
        painter.setPen(QPen(QColor(GridMapView::kCubeColour), 0));
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    });
    key(tr("last search"), [&](QRect r) {
        painter.setPen(QPen(QColor(GridMapView::kHighlightColour), 3));
        painter.drawRect(r.adjusted(2, 2, -2, -2));
    });
    key(tr("clip area corner"), [&](QRect r) {
        const QPointF c = QRectF(r).center();
        // A thick black cross under a thin white one stays visible on both light and dark cells.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        painter.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    });
    // This swatch uses the colour the view paints beyond the grid.
    key(tr("outside the grid"), [&](QRect r) { painter.fillRect(r, QColor(GridMapView::kOutsideColour)); });
}

} // namespace velkar::ui
