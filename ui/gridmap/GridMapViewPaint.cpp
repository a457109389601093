// The drawing of the grid map: shading, cell borders, cube outlines, the
// searched cell and the clip area's corners, in that order.
#include "ui/gridmap/GridMapView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velkar::ui {
namespace {

constexpr double kGridLinesFrom = 8;  // cell size in pixels from which cell borders show
constexpr double kMinHighlight = 9;   // the highlight never gets smaller than this
constexpr int kDensitySteps = 64;     // small cubes counted per pixel, at most
constexpr int kDensityAlphaFrom = 15; // the faintest tint, of 255
constexpr int kDensityAlphaTo = 105;  // the fullest tint, at twice the mean density or more

} // namespace

QRectF CornerLabelBox(QSizeF size, QPointF mark, bool below, const QRectF& area) {
    constexpr double kGap = 6;
    const QPointF belowAt = mark + QPointF(kGap, kGap);
    const QPointF aboveAt = mark - QPointF(size.width() + kGap, size.height() + kGap);
    QRectF box(below ? belowAt : aboveAt, size);
    // The other side when this one leaves the view there and that one does not.
    if (!area.contains(box)) {
        const QRectF other(below ? aboveAt : belowAt, size);
        if (area.contains(other)) return other;
    }
    box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - size.width())));
    box.moveTop(std::clamp(box.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    return box;
}

void GridMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kOutsideColour));
    if (!hasFile_) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, tr("No collision file is open."));
        return;
    }
    if (auto grid = GridWorldRect(grid_)) {
        paintShading(painter, *grid);
        paintGridLines(painter, *grid);
    }
    paintCubes(painter);
    paintHighlight(painter);
    paintClipCorners(painter);
}

void GridMapView::paintShading(QPainter& painter, const WorldRect& grid) const {
    if (image_.image.isNull()) return;
    const double f = image_.cellsPerPixel, s = pixelsPerUnit_;
    const double top = grid_.ClipAreaMinZ + static_cast<double>(grid_.CellCountZ) * grid_.CellStepZ;
    // Image pixel (px, py) lies at cell units (px f, H - py f) from the origin corner.
    const QTransform toScreen(f * grid_.CellStepX * s, 0, 0, f * grid_.CellStepZ * s,
                              width() / 2.0 + (grid_.ClipAreaMinX - centreX_) * s,
                              height() / 2.0 - (top - centreZ_) * s);
    // Only the pixels on screen, so that deep zooms scale a small piece.
    const QRectF shown = toScreen.inverted().mapRect(QRectF(rect()));
    const QRect source =
        QRect(QPoint(static_cast<int>(std::floor(std::max(0.0, shown.left()))),
                     static_cast<int>(std::floor(std::max(0.0, shown.top())))),
              QPoint(static_cast<int>(std::min<double>(image_.image.width() - 1, std::ceil(shown.right()))),
                     static_cast<int>(std::min<double>(image_.image.height() - 1, std::ceil(shown.bottom())))));
    if (source.isEmpty()) return;
    painter.save();
    painter.setClipRect(screenRect(grid).intersected(QRectF(rect())));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setTransform(toScreen);
    painter.drawImage(QRectF(source), image_.image, QRectF(source));
    painter.restore();
}

void GridMapView::paintGridLines(QPainter& painter, const WorldRect& grid) const {
    const double cellW = std::fabs(grid_.CellStepX) * pixelsPerUnit_;
    const double cellH = std::fabs(grid_.CellStepZ) * pixelsPerUnit_;
    if (cellW < kGridLinesFrom || cellH < kGridLinesFrom) return;
    const QRectF area = screenRect(grid).intersected(QRectF(rect()));
    if (area.isEmpty()) return;
    QColor colour(kGridLineColour);
    colour.setAlpha(60);
    painter.setPen(QPen(colour, 0));
    const WorldRect seen = visibleWorld();
    auto lines = [&](double origin, double step, double lo, double hi, auto draw) {
        const double a = std::max(0.0, std::floor((lo - origin) / std::fabs(step)));
        for (double u = a; origin + u * std::fabs(step) <= hi; u += 1) draw(origin + u * std::fabs(step));
    };
    lines(grid.minX, grid_.CellStepX, seen.minX, std::min(seen.maxX, grid.maxX), [&](double x) {
        const double sx = worldToScreen(x, 0).x();
        painter.drawLine(QPointF(sx, area.top()), QPointF(sx, area.bottom()));
    });
    lines(grid.minZ, grid_.CellStepZ, seen.minZ, std::min(seen.maxZ, grid.maxZ), [&](double z) {
        const double sy = worldToScreen(0, z).y();
        painter.drawLine(QPointF(area.left(), sy), QPointF(area.right(), sy));
    });
}

void GridMapView::paintCubes(QPainter& painter) const {
    cubes_.query(visibleWorld(), visible_);
    if (visible_.empty()) return;
    // Both layers are set pixel by pixel into one transparent image: a
    // hundred thousand small rectangles cost far less so than as many
    // rectangles drawn one by one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    if (outlines_.size() != size) outlines_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    outlines_.setDevicePixelRatio(ratio);
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return;
    density_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto* bits = reinterpret_cast<QRgb*>(outlines_.bits());
    const qsizetype stride = outlines_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    // Device pixel of a world coordinate, kept just outside the layer when
    // far off: worldToScreen and the device ratio folded into one scale and
    // offset per axis, since this runs for every cube.
    const double scale = pixelsPerUnit_ * ratio;
    const double offsetX = (width() / 2.0 - centreX_ * pixelsPerUnit_) * ratio - 0.5;
    const double offsetZ = (height() / 2.0 + centreZ_ * pixelsPerUnit_) * ratio - 0.5;
    auto pixel = [](double v, int count) {
        // v + 1.5 stays positive, so the cast rounds down as floor(v + 0.5) would.
        return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(count)) + 1.5) - 1;
    };
    const double outlineFrom = kOutlineFrom / pixelsPerUnit_; // world units, as outlined() has it
    struct Outline {
        int x0, y0, x1, y1;
    };
    std::vector<Outline> outlines;
    int top = h, bottom = -1;
    std::int64_t hits = 0, pixelsHit = 0;
    for (std::int32_t id : visible_) {
        const CubeBoxXZ& c = cubes_.footprint(id);
        const int x0 = pixel(c.minX * scale + offsetX, w), x1 = std::max(x0, pixel(c.maxX * scale + offsetX, w));
        const int y0 = pixel(offsetZ - c.maxZ * scale, h), y1 = std::max(y0, pixel(offsetZ - c.minZ * scale, h));
        const int left = std::max(x0, 0), right = std::min(x1, w - 1);
        const int high = std::max(y0, 0), low = std::min(y1, h - 1);
        if (left > right || high > low) continue;
        top = std::min(top, high);
        bottom = std::max(bottom, low);
        if (std::max(static_cast<double>(c.maxX) - c.minX, static_cast<double>(c.maxZ) - c.minZ) >= outlineFrom) {
            outlines.push_back({x0, y0, x1, y1});
            continue;
        }
        for (int y = high; y <= low; ++y)
            for (int x = left; x <= right; ++x) {
                std::uint16_t& n = density_[static_cast<std::size_t>(y) * w + x];
                pixelsHit += n == 0;
                ++hits;
                n += n < kDensitySteps; // counting further would draw the same
            }
    }
    if (top > bottom) return;
    // The density layer: the cube colour, more opaque where more cubes fall
    // than on the view's average, but never so much that the shading
    // beneath is lost, even where cubes cover every pixel.
    const double mean = pixelsHit > 0 ? static_cast<double>(hits) / static_cast<double>(pixelsHit) : 1;
    QRgb tint[kDensitySteps + 1];
    for (int n = 0; n <= kDensitySteps; ++n) {
        const double t = std::min(1.0, n / (2 * mean));
        const int alpha = n == 0 ? 0 : static_cast<int>(kDensityAlphaFrom + t * (kDensityAlphaTo - kDensityAlphaFrom));
        tint[n] = qPremultiply(qRgba(qRed(kCubeColour), qGreen(kCubeColour), qBlue(kCubeColour), alpha));
    }
    for (int y = top; y <= bottom; ++y) {
        const std::uint16_t* counts = density_.data() + static_cast<std::size_t>(y) * w;
        QRgb* line = bits + y * stride;
        for (int x = 0; x < w; ++x) line[x] = tint[std::min<int>(counts[x], kDensitySteps)];
    }
    for (const Outline& o : outlines) {
        const int left = std::max(o.x0, 0), right = std::min(o.x1, w - 1);
        const int high = std::max(o.y0, 0), low = std::min(o.y1, h - 1);
        for (int y : {o.y0, o.y1})
            if (y >= 0 && y < h) std::fill(bits + y * stride + left, bits + y * stride + right + 1, kCubeColour);
        for (int x : {o.x0, o.x1})
            if (x >= 0 && x < w)
                for (int y = high; y <= low; ++y) bits[y * stride + x] = kCubeColour;
    }
    const QRectF band(0, top / ratio, width(), (bottom - top + 1) / ratio);
    painter.drawImage(band, outlines_, QRectF(0, top, w, bottom - top + 1));
}

void GridMapView::paintHighlight(QPainter& painter) const {
    if (!highlight_) return;
    QRectF r = screenRect(CellWorldRect(grid_, *highlight_));
    if (r.width() < kMinHighlight || r.height() < kMinHighlight) {
        const QPointF c = r.center();
        r = QRectF(c.x() - kMinHighlight / 2, c.y() - kMinHighlight / 2, kMinHighlight, kMinHighlight);
    }
    r = r.intersected(QRectF(rect()).adjusted(-8, -8, 8, 8));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(kHighlightColour), 3));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(2, 2, -2, -2));
    painter.restore();
}

void GridMapView::paintClipCorners(QPainter& painter) const {
    struct Corner {
        float x, z;
        QString label;
        bool below; // label below the mark (the min corner) or above it
    };
    const Corner corners[] = {
        {grid_.ClipAreaMinX, grid_.ClipAreaMinZ, tr("min"), true},
        {grid_.ClipAreaMaxX, grid_.ClipAreaMaxZ, tr("max"), false},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(painter.font());
    for (const Corner& c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.z)) continue;
        const QPointF p = worldToScreen(c.x, c.z);
        if (!QRectF(rect()).adjusted(-200, -40, 200, 40).contains(p)) continue;
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(p + QPointF(-7, 0), p + QPointF(7, 0));
        painter.drawLine(p + QPointF(0, -7), p + QPointF(0, 7));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(p + QPointF(-6, 0), p + QPointF(6, 0));
        painter.drawLine(p + QPointF(0, -6), p + QPointF(0, 6));
        const QString text = QStringLiteral("%1 (%2, %3)").arg(c.label, ShortFloatText(c.x), ShortFloatText(c.z));
        // The text's advance and the font's height, so that no glyph pokes out of the box.
        const QSizeF size(metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
        const QRectF box = CornerLabelBox(size, p, c.below, QRectF(rect()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace velkar::ui
