/*
 * Shows a collision file's cell grid as a zoomable, pannable map, with shading by reference count,
 * cell borders, cube outlines, one highlighted cell and the two clip-area corners. setFile copies
 * the grid's geometry and counts into grid_ and rebuilds the shading image and the cube index. The
 * view is held as a world centre plus a pixels-per-unit scale, and worldToScreen and screenToWorld
 * convert between world (x, z) and widget coordinates for painting and picking, with z growing
 * upward on screen. A left click without a drag emits pointPicked, a drag pans, the wheel zooms
 * about the cursor, and every move emits the cursor's description. Until the user zooms or pans,
 * each resize refits the whole target.
 */
#include "ui/GridMapView.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velkar::ui {
namespace {

// The fitted target fills 92% of the view along its tighter axis.
constexpr double kFitMargin = 0.92;       // share of the view the fitted grid fills
// Zooming out stops at the fitted scale divided by this.
constexpr double kMaxZoomOut = 16;        // below the fitted scale
constexpr double kMaxCellPixels = 20000;  // the largest a cell gets on screen
// Cell borders are drawn only when both the cell's width and its height reach this many pixels.
constexpr double kGridLinesFrom = 8;      // cell size in pixels from which cell borders show
constexpr double kMinHighlight = 9;       // the highlight never gets smaller than this

// The shortest text that reads back to `v`, with the locale's decimal point.
QString FloatText(float v) {
    // std::to_chars with no format gives the shortest form that parses back to the same float, and
    // 32 chars hold any float.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    QString text = QString::fromLatin1(buffer, static_cast<int>(end - buffer));
    // Only the point is localised; an exponent form such as "1e+20" keeps its letters as they are.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// False when any of the four coordinates is NaN or infinite.
bool Finite(const WorldRect& r) {
    return std::isfinite(r.minX) && std::isfinite(r.minZ) && std::isfinite(r.maxX) &&
           std::isfinite(r.maxZ);
}

// What the view fits: the grid, else the clip area, else a unit square.
WorldRect FitTarget(const CollisionFile& f) {
    if (auto grid = GridWorldRect(f)) return *grid;
    // The clip corners may be stored in either order, so each axis is sorted: min (10, 5) with max
    // (0, 0) gives the rectangle (0, 0)–(10, 5).
    WorldRect clip{std::min(f.ClipAreaMinX, f.ClipAreaMaxX), std::min(f.ClipAreaMinZ, f.ClipAreaMaxZ),
                   std::max(f.ClipAreaMinX, f.ClipAreaMaxX), std::max(f.ClipAreaMinZ, f.ClipAreaMaxZ)};
    // A degenerate or non-finite clip area falls back to the square from −1 to 1, so fit always
    // has a positive span.
    if (Finite(clip) && clip.maxX > clip.minX && clip.maxZ > clip.minZ) return clip;
    return {-1, -1, 1, 1};
}

// Compares only the path, cell counts, origin and steps: the clip maximum and the reference counts
// may differ and the grid still counts as the same.
bool SameGrid(const CollisionFile& a, const CollisionFile& b) {
    return a.FilePath == b.FilePath && a.CellCountX == b.CellCountX && a.CellCountZ == b.CellCountZ &&
           a.ClipAreaMinX == b.ClipAreaMinX && a.ClipAreaMinZ == b.ClipAreaMinZ &&
           a.CellStepX == b.CellStepX && a.CellStepZ == b.CellStepZ;
}

} // namespace

GridMapView::GridMapView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMinimumSize(160, 120);
}

void GridMapView::setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes) {
    // Same only when a file is already shown, so the first file always resets the view.
    const bool same = hasFile_ && SameGrid(grid_, file);
    // The colour scale is rebuilt when the grid changes or its counts change, and is kept
    // otherwise.
    if (!same || grid_.CellReferenceCounts != file.CellReferenceCounts) {
        std::int32_t max = 0;
        // Starts at index 1: cells are numbered from 1, as setHighlightedCell checks, so entry 0
        // is not a cell. With no counts the maximum stays 0.
        for (std::size_t k = 1; k < file.CellReferenceCounts.size(); ++k)
            max = std::max(max, file.CellReferenceCounts[k]);
        scale_ = GridMapColourScale(max);
        grid_.CellReferenceCounts = file.CellReferenceCounts;
    }
    // The geometry is copied on every call, including the clip maximum, which SameGrid does not
    // compare.
    grid_.FilePath = file.FilePath;
    grid_.ClipAreaMinX = file.ClipAreaMinX;
    grid_.ClipAreaMinZ = file.ClipAreaMinZ;
    grid_.ClipAreaMaxX = file.ClipAreaMaxX;
    grid_.ClipAreaMaxZ = file.ClipAreaMaxZ;
    grid_.CellStepX = file.CellStepX;
    grid_.CellStepZ = file.CellStepZ;
    grid_.CellCountX = file.CellCountX;
    grid_.CellCountZ = file.CellCountZ;
    // The image is rebuilt every call from grid_ and the current scale_, so it must come after
    // both are updated.
    image_ = BuildGridMapImage(grid_, scale_);
    cubes_ = GridMapCubeIndex(cubes);
    hasFile_ = true;
    // Only a new grid clears the highlight and refits; reloading the same grid keeps the user's
    // zoom and pan.
    if (!same) {
        highlight_.reset();
        userMoved_ = false;
        fit();
    }
    update();
}

void GridMapView::setHighlightedCell(std::optional<std::int32_t> cell) {
    // Computed in 64 bits so that two large 32-bit counts cannot overflow.
    const std::int64_t cells = static_cast<std::int64_t>(grid_.CellCountX) * grid_.CellCountZ;
    // Cells outside 1..X·Z, or any cell when the grid has no world rectangle, clear the highlight:
    // in a 4 × 3 grid, 13 is dropped.
    if (cell && (*cell < 1 || *cell > cells || !GridWorldRect(grid_))) cell.reset();
    highlight_ = cell;
    update();
}

void GridMapView::fit() {
    const WorldRect target = FitTarget(grid_);
    // A widget not yet laid out may report 0, and 1 keeps the divisions finite.
    const double w = std::max(1, width()), h = std::max(1, height());
    // A zero span would divide by zero, so it is floored at a tiny positive value.
    const double spanX = std::max(target.maxX - target.minX, 1e-30);
    const double spanZ = std::max(target.maxZ - target.minZ, 1e-30);
    // The smaller ratio fits both axes: an 800 × 600 view on a 100 × 50 target gives min(8, 12) ×
    // 0.92 = 7.36 pixels per unit. The fitted scale is kept as the reference for the zoom limits.
    pixelsPerUnit_ = fitPixelsPerUnit_ = kFitMargin * std::min(w / spanX, h / spanZ);
    centreX_ = (target.minX + target.maxX) / 2;
    centreZ_ = (target.minZ + target.maxZ) / 2;
    update();
}

QPointF GridMapView::worldToScreen(double x, double z) const {
    // The world centre sits at the widget's centre, and z is subtracted because screen y grows
    // downward. With centre (0, 0), 2 px per unit and a 200 × 100 widget, world (10, 5) maps to
    // (120, 40).
    return {width() / 2.0 + (x - centreX_) * pixelsPerUnit_, height() / 2.0 - (z - centreZ_) * pixelsPerUnit_};
}

QPointF GridMapView::screenToWorld(QPointF p) const {
    return {centreX_ + (p.x() - width() / 2.0) / pixelsPerUnit_,
            centreZ_ - (p.y() - height() / 2.0) / pixelsPerUnit_};
}

WorldRect GridMapView::visibleWorld() const {
    // Because z is flipped, the bottom-left pixel gives the minimum corner and the top-right pixel
    // the maximum.
    const QPointF a = screenToWorld(QPointF(0, height())), b = screenToWorld(QPointF(width(), 0));
    return {a.x(), a.y(), b.x(), b.y()};
}

QRectF GridMapView::screenRect(const WorldRect& r) const {
    // The top-left on screen is the world's (minX, maxZ) corner.
    return QRectF(worldToScreen(r.minX, r.maxZ), worldToScreen(r.maxX, r.minZ));
}

PickedPoint GridMapView::pickAt(QPointF p) const {
    const QPointF world = screenToWorld(p);
    // Passes the world size of one screen pixel along with the point.
    return PickPoint(grid_, world.x(), world.y(), 1 / pixelsPerUnit_);
}

QString GridMapView::describe(QPointF p) const {
    if (!hasFile_) return {};
    const PickedPoint picked = pickAt(p);
    QString text = tr("X: %1  Z: %2  ").arg(FloatText(picked.x), FloatText(picked.z));
    // Even a point outside every cell still shows its coordinates.
    if (!picked.cell) return text + tr("no cell");
    const auto k = static_cast<std::size_t>(*picked.cell);
    // A cell number beyond the counts vector shows 0 references.
    const std::int32_t n = k < grid_.CellReferenceCounts.size() ? grid_.CellReferenceCounts[k] : 0;
    return text + (n == 1 ? tr("cell %1 (1 reference)").arg(*picked.cell)
                          : tr("cell %1 (%2 references)").arg(*picked.cell).arg(n));
}

void GridMapView::zoomAbout(QPointF p, double factor) {
    double wanted = pixelsPerUnit_ * factor;
    // Without a grid the zoom-in limit is a million times the fitted scale.
    double most = fitPixelsPerUnit_ * 1e6;
    if (GridWorldRect(grid_))
        most = std::min(most, kMaxCellPixels / std::min(std::fabs(grid_.CellStepX), std::fabs(grid_.CellStepZ)));
    // The upper bound is never below the fitted scale, so the clamp's bounds stay ordered and
    // fitting is always reachable.
    wanted = std::clamp(wanted, fitPixelsPerUnit_ / kMaxZoomOut, std::max(most, fitPixelsPerUnit_));
    // The world point under p is measured before and after the scale changes, and the centre is
    // shifted by the difference.
    const QPointF before = screenToWorld(p);
    pixelsPerUnit_ = wanted;
    const QPointF after = screenToWorld(p);
    // Keep the world point under the cursor where it was.
    centreX_ += before.x() - after.x();
    centreZ_ += before.y() - after.y();
    // From now on resizes keep this view instead of refitting.
    userMoved_ = true;
    update();
}

void GridMapView::panBy(QPointF pixels) {
    // Dragging right moves the centre left in world units. The z sign is reversed because screen y
    // points down.
    centreX_ -= pixels.x() / pixelsPerUnit_;
    centreZ_ += pixels.y() / pixelsPerUnit_;
    userMoved_ = true;
    update();
}

void GridMapView::resizeEvent(QResizeEvent*) {
    // Only refits while the user has not zoomed or panned since the last new grid.
    if (!userMoved_) fit();
}

void GridMapView::mousePressEvent(QMouseEvent* event) {
    // Only the left button picks or drags; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    // pressPos_ is kept for the drag threshold, and lastPos_ for the step-by-step panning.
    pressPos_ = lastPos_ = event->position();
}

void GridMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Pans only while the left button is still held after a press in this widget.
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        // A drag starts only once the Manhattan distance reaches the platform's drag distance, so
        // slight jitter during a click still counts as a pick.
        if (!dragging_ && (p - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            // Pans by the movement since the last event, not since the press, so the steps never
            // add up twice.
            panBy(p - lastPos_);
            lastPos_ = p;
        }
    }
    // Sent on every move, and empty while no file is open.
    emit cursorTextChanged(describe(p));
}

void GridMapView::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no matching press here is passed on untouched.
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    // A press and release that never became a drag is a pick.
    const bool picked = !dragging_;
    pressed_ = dragging_ = false;
    setCursor(Qt::CrossCursor);
    if (picked && hasFile_) {
        const PickedPoint p = pickAt(event->position());
        // Emits the world coordinates that PickPoint returned for the release point.
        emit pointPicked(p.x, p.z);
    }
}

void GridMapView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Horizontal-only scrolling is ignored and left unaccepted.
    if (delta == 0) return;
    // One notch of 120 zooms by the square root of two.
    zoomAbout(event->position(), std::pow(2.0, delta / 240.0));
    // The text is sent again because the cell under the cursor may change with the scale.
    emit cursorTextChanged(describe(event->position()));
    event->accept();
}

// An empty text tells listeners the cursor has left the map.
void GridMapView::leaveEvent(QEvent*) { emit cursorTextChanged(QString()); }

void GridMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set, so the whole widget must be painted over each time.
    painter.fillRect(rect(), QColor(kOutsideColour));
    if (!hasFile_) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, tr("No collision file is open."));
        return;
    }
    // The shading and the cell borders need the grid's world rectangle. Cubes, the highlight and
    // the clip corners are drawn after them, so they lie on top.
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
    // f is the number of grid cells covered by one image pixel, and s is the screen pixels per
    // world unit.
    const double f = image_.cellsPerPixel, s = pixelsPerUnit_;
    // World z of the grid's far edge, where image row 0 lies.
    const double top = grid_.ClipAreaMinZ + static_cast<double>(grid_.CellCountZ) * grid_.CellStepZ;
    // Image pixel (px, py) lies at cell units (px f, H - py f) from the origin corner.
    const QTransform toScreen(f * grid_.CellStepX * s, 0, 0, f * grid_.CellStepZ * s,
                              width() / 2.0 + (grid_.ClipAreaMinX - centreX_) * s,
                              height() / 2.0 - (top - centreZ_) * s);
    // Only the pixels on screen, so that deep zooms scale a small piece.
    const QRectF shown = toScreen.inverted().mapRect(QRectF(rect()));
    // The visible part of the image is rounded outward to whole pixels and clamped to the image.
    // QRect treats both corner points as inclusive.
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(std::max(0.0, shown.left()))),
                                      static_cast<int>(std::floor(std::max(0.0, shown.top())))),
                               QPoint(static_cast<int>(std::min<double>(image_.image.width() - 1, std::ceil(shown.right()))),
                                      static_cast<int>(std::min<double>(image_.image.height() - 1, std::ceil(shown.bottom())))));
    if (source.isEmpty()) return;
    painter.save();
    // Clipped to the grid's own rectangle on screen, so rounded-out edge pixels never spill past
    // it.
    painter.setClipRect(screenRect(grid).intersected(QRectF(rect())));
    // With no smoothing, each cell stays a sharp block at deep zoom.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setTransform(toScreen);
    // The source and target rectangles are the same because the painter's transform carries image
    // coordinates to the screen.
    painter.drawImage(QRectF(source), image_.image, QRectF(source));
    painter.restore();
}

void GridMapView::paintGridLines(QPainter& painter, const WorldRect& grid) const {
    const double cellW = std::fabs(grid_.CellStepX) * pixelsPerUnit_;
    const double cellH = std::fabs(grid_.CellStepZ) * pixelsPerUnit_;
    // At small sizes borders would cover the shading, so none are drawn.
    if (cellW < kGridLinesFrom || cellH < kGridLinesFrom) return;
    const QRectF area = screenRect(grid).intersected(QRectF(rect()));
    if (area.isEmpty()) return;
    QColor colour(kGridLineColour);
    colour.setAlpha(60);
    // A pen of width 0 is a cosmetic one-pixel line.
    painter.setPen(QPen(colour, 0));
    const WorldRect seen = visibleWorld();
    // The first line index is floor((lo − origin)/step), floored at 0, and lines follow until they
    // pass hi. For origin 0, step 2, lo 5 and hi 9 the lines fall at 4, 6 and 8. The absolute step
    // makes lines run upward from the minimum even when the step is negative.
    auto lines = [&](double origin, double step, double lo, double hi, auto draw) {
        const double a = std::max(0.0, std::floor((lo - origin) / std::fabs(step)));
        for (double u = a; origin + u * std::fabs(step) <= hi; u += 1) draw(origin + u * std::fabs(step));
    };
    // The upper limit is clamped to the grid's edge, so no lines are drawn past it.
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
    // Reuses visible_ as a buffer, filling it with the indices of the cubes that reach the visible
    // world.
    cubes_.query(visibleWorld(), visible_);
    if (visible_.empty()) return;
    // The outlines are set pixel by pixel into one transparent layer: a
    // hundred thousand small rectangles cost far less so than as many
    // rectangles drawn one by one.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The layer is sized in device pixels, so outlines stay one device pixel wide on high-DPI
    // screens.
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    // Reallocated only when the size changes, but cleared on every paint.
    if (outlines_.size() != size) outlines_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    outlines_.setDevicePixelRatio(ratio);
    outlines_.fill(Qt::transparent);
    const int w = size.width(), h = size.height();
    auto* bits = reinterpret_cast<QRgb*>(outlines_.bits());
    // The stride is counted in QRgb units, because each row may carry padding.
    const qsizetype stride = outlines_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    // Device pixel of a screen coordinate, kept just outside the layer when far off.
    auto pixel = [&](double v, int count) {
        // Clamping to [−1, count] keeps far-off coordinates within int and places them just
        // outside the layer, so their edges are not drawn. With ratio 2, 10.3 gives 20.1 and
        // rounds to 20.
        return static_cast<int>(std::lround(std::clamp(v * ratio - 0.5, -1.0, static_cast<double>(count))));
    };
    int top = h, bottom = -1;
    for (std::int32_t id : visible_) {
        const CubeBoxXZ& c = cubes_.cubes()[static_cast<std::size_t>(id)];
        const QPointF a = worldToScreen(c.minX, c.maxZ), b = worldToScreen(c.maxX, c.minZ);
        // The far edge is at least the near one, so a cube thinner than a pixel still draws one
        // column.
        const int x0 = pixel(a.x(), w), x1 = std::max(x0, pixel(b.x(), w));
        const int y0 = pixel(a.y(), h), y1 = std::max(y0, pixel(b.y(), h));
        const int left = std::max(x0, 0), right = std::min(x1, w - 1);
        const int high = std::max(y0, 0), low = std::min(y1, h - 1);
        // Skips cubes that lie entirely off the layer.
        if (left > right || high > low) continue;
        // The top and bottom edges are drawn only when their row is inside the layer, across the
        // visible columns.
        for (int y : {y0, y1})
            if (y >= 0 && y < h) std::fill(bits + y * stride + left, bits + y * stride + right + 1, kCubeColour);
        for (int x : {x0, x1})
            if (x >= 0 && x < w)
                for (int y = high; y <= low; ++y) bits[y * stride + x] = kCubeColour;
        // Tracks the rows touched, so only that band of the layer is drawn.
        top = std::min(top, high);
        bottom = std::max(bottom, low);
    }
    if (top > bottom) return;
    // Device rows are divided by the ratio to give the band in logical coordinates.
    const QRectF band(0, top / ratio, width(), (bottom - top + 1) / ratio);
    painter.drawImage(band, outlines_, QRectF(0, top, w, bottom - top + 1));
}

void GridMapView::paintHighlight(QPainter& painter) const {
    if (!highlight_) return;
    QRectF r = screenRect(CellWorldRect(grid_, *highlight_));
    // A cell smaller than 9 px gets a 9 × 9 square about its centre, so it stays visible when
    // zoomed out.
    if (r.width() < kMinHighlight || r.height() < kMinHighlight) {
        const QPointF c = r.center();
        r = QRectF(c.x() - kMinHighlight / 2, c.y() - kMinHighlight / 2, kMinHighlight, kMinHighlight);
    }
    // Clipped to the widget plus 8 px, so a huge zoomed-in cell does not make a huge rectangle,
    // while its frame still lies just outside the visible edges.
    r = r.intersected(QRectF(rect()).adjusted(-8, -8, 8, 8));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A 3 px coloured frame with a 1 px white frame inset by 2 px shows against both light and
    // dark shading.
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
        bool below;  // label below the mark (the min corner) or above it
    };
    const Corner corners[] = {
        {grid_.ClipAreaMinX, grid_.ClipAreaMinZ, tr("min"), true},
        {grid_.ClipAreaMaxX, grid_.ClipAreaMaxZ, tr("max"), false},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(painter.font());
    for (const Corner& c : corners) {
        // A corner with a NaN or infinite coordinate has no place on screen.
        if (!std::isfinite(c.x) || !std::isfinite(c.z)) continue;
        const QPointF p = worldToScreen(c.x, c.z);
        // Marks up to 200 px to the side or 40 px above and below the widget are still drawn, so a
        // label that reaches into view is not lost.
        if (!QRectF(rect()).adjusted(-200, -40, 200, 40).contains(p)) continue;
        // A black cross under a slightly smaller white one stays visible on any shading.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(p + QPointF(-7, 0), p + QPointF(7, 0));
        painter.drawLine(p + QPointF(0, -7), p + QPointF(0, 7));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(p + QPointF(-6, 0), p + QPointF(6, 0));
        painter.drawLine(p + QPointF(0, -6), p + QPointF(0, 6));
        const QString text = QStringLiteral("%1 (%2, %3)").arg(c.label, FloatText(c.x), FloatText(c.z));
        QRectF box = metrics.boundingRect(text);
        box.adjust(-3, -1, 3, 1);
        // The min label goes below-right of its mark and the max label above-left.
        box.moveTopLeft(c.below ? p + QPointF(6, 6) : p + QPointF(-box.width() - 6, -box.height() - 6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace velkar::ui
