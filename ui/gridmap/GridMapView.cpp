/*
 * Holds a copy of the shown file's grid, its shading image and an index of cube footprints. It
 * maps world X/Z to widget pixels through a centre point and a pixels-per-unit scale.
 * setFileRecords copies the descriptor, rebuilds shading only when the counts change, and refits
 * only for a different grid; setCellCounts and the cube edits update in place. Mouse handlers turn
 * press, move and release into pans or picks, and the wheel into zoomAbout; each change to the
 * scale or centre emits viewChanged. Picking tries outlined cubes first, then PickPoint with one
 * pixel's world size as the resolution.
 */
#include "ui/gridmap/GridMapView.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velkar::ui {
namespace {

constexpr double kFitMargin = 0.92;      // share of the view the fitted grid fills
constexpr double kMaxZoomOut = 16;       // below the fitted scale
constexpr double kMaxCellPixels = 20000; // the largest a cell gets on screen

bool Finite(const WorldRect& r) {
    return std::isfinite(r.minX) && std::isfinite(r.minZ) && std::isfinite(r.maxX) && std::isfinite(r.maxZ);
}

// What the view fits: the grid, else the clip area, else a unit square.
WorldRect FitTarget(const CollisionFile& f) {
    // A grid without cells or usable steps falls back to the clip area if it is finite and not
    // flat. Otherwise a unit square around the origin keeps the scale finite.
    if (auto grid = GridWorldRect(f)) return *grid;
    WorldRect clip{std::min(f.ClipAreaMinX, f.ClipAreaMaxX), std::min(f.ClipAreaMinZ, f.ClipAreaMaxZ),
                   std::max(f.ClipAreaMinX, f.ClipAreaMaxX), std::max(f.ClipAreaMinZ, f.ClipAreaMaxZ)};
    if (Finite(clip) && clip.maxX > clip.minX && clip.maxZ > clip.minZ) return clip;
    return {-1, -1, 1, 1};
}

bool SameGrid(const CollisionFile& a, const CollisionFile& b) {
    // The counts are not compared, so a file with new counts but the same path and grid keeps the
    // current view.
    return a.FilePath == b.FilePath && a.CellCountX == b.CellCountX && a.CellCountZ == b.CellCountZ &&
           a.ClipAreaMinX == b.ClipAreaMinX && a.ClipAreaMinZ == b.ClipAreaMinZ && a.CellStepX == b.CellStepX &&
           a.CellStepZ == b.CellStepZ;
}

} // namespace

QString ShortFloatText(float v) {
    char buffer[32];
    // Without a format, to_chars writes the shortest text that reads back to the same float.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    QString text = QString::fromLatin1(buffer, static_cast<int>(end - buffer));
    // to_chars always writes '.', so it is replaced with the locale's decimal point.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

GridMapView::GridMapView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMinimumSize(160, 120);
}

void GridMapView::setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes) {
    std::vector<CubeRecordBox> records;
    records.reserve(cubes.size());
    // Each footprint is wrapped as a record, and the rest goes through setFileRecords.
    for (const CubeBoxXZ& c : cubes) records.push_back({-1, false, c.minX, 0, c.minZ, c.maxX, 0, c.maxZ});
    setFileRecords(file, std::move(records));
}

void GridMapView::setFileRecords(const CollisionFile& file, std::vector<CubeRecordBox> cubes) {
    const bool same = hasFile_ && SameGrid(grid_, file);
    // Clearing the old counts makes rebuildShading's equality test fail for any non-empty new
    // counts, so a new grid gets new shading.
    if (!same) grid_.CellReferenceCounts.clear();
    grid_.FilePath = file.FilePath;
    grid_.ClipAreaMinX = file.ClipAreaMinX;
    grid_.ClipAreaMinZ = file.ClipAreaMinZ;
    grid_.ClipAreaMaxX = file.ClipAreaMaxX;
    grid_.ClipAreaMaxZ = file.ClipAreaMaxZ;
    grid_.CellStepX = file.CellStepX;
    grid_.CellStepZ = file.CellStepZ;
    grid_.CellCountX = file.CellCountX;
    grid_.CellCountZ = file.CellCountZ;
    // This must run after the descriptor is copied, since BuildGridMapImage reads the steps and
    // counts from grid_.
    rebuildShading(file);
    cubes_ = GridMapCubeIndex(std::move(cubes));
    hasFile_ = true;
    // Only a different grid drops the highlight and refits; the same grid keeps its zoom and pan.
    if (!same) {
        highlight_.reset();
        userMoved_ = false;
        fit();
    }
    update();
}

void GridMapView::setCellCounts(const CollisionFile& file) {
    rebuildShading(file);
    update();
}

void GridMapView::rebuildShading(const CollisionFile& file) {
    // Equal counts with an existing image skip the rebuild, and the colour scale stays as it is.
    if (!image_.image.isNull() && grid_.CellReferenceCounts == file.CellReferenceCounts) return;
    std::int32_t max = 0;
    // Entry 0 is skipped because cells are numbered from 1.
    for (std::size_t k = 1; k < file.CellReferenceCounts.size(); ++k) max = std::max(max, file.CellReferenceCounts[k]);
    scale_ = GridMapColourScale(max);
    grid_.CellReferenceCounts = file.CellReferenceCounts;
    image_ = BuildGridMapImage(grid_, scale_);
}

void GridMapView::replaceCube(std::int32_t record, const CubeRecordBox& box) {
    // Record numbers outside the index are ignored.
    if (record < 0 || record >= cubes_.recordCount()) return;
    cubes_.replace(record, box);
    update();
}

void GridMapView::appendCube(const CubeRecordBox& box) {
    cubes_.append(box);
    update();
}

bool GridMapView::outlined(std::int32_t record) const {
    const CubeBoxXZ& c = cubes_.footprint(record);
    const double size = std::max(static_cast<double>(c.maxX) - c.minX, static_cast<double>(c.maxZ) - c.minZ);
    // The cube's larger side in world units is compared with kOutlineFrom pixels converted to
    // world units. At 2 pixels per unit, a cube 2 units wide is outlined, since 2 >= 4 / 2.
    return size >= kOutlineFrom / pixelsPerUnit_;
}

std::optional<std::int32_t> GridMapView::cubeAt(QPointF p) const {
    if (!hasFile_) return std::nullopt;
    // The index is queried with a square of kPickDistance pixels around the click, in world units,
    // so only nearby cubes are measured.
    const double reach = kPickDistance / pixelsPerUnit_;
    const QPointF w = screenToWorld(p);
    std::vector<std::int32_t> near;
    cubes_.query({w.x() - reach, w.y() - reach, w.x() + reach, w.y() + reach}, near);
    std::optional<std::int32_t> best;
    double bestDistance = kPickDistance;
    for (std::int32_t id : near) {
        if (!outlined(id)) continue;
        const CubeBoxXZ& c = cubes_.footprint(id);
        const QRectF r = screenRect({c.minX, c.minZ, c.maxX, c.maxZ});
        // Distance to the rectangle's border, from inside or outside it.
        const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
        const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
        // Outside the rectangle this is the Euclidean gap to it; inside, the gap to the nearest
        // edge. So a click deep inside a large cube does not pick it.
        const double distance =
            dx > 0 || dy > 0 ? std::hypot(dx, dy)
                             : std::min({p.x() - r.left(), r.right() - p.x(), p.y() - r.top(), r.bottom() - p.y()});
        // Only distances within kPickDistance count, and ties go to the higher record number.
        if (distance <= bestDistance && (!best || distance < bestDistance || id > *best)) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

bool GridMapView::overCube(std::int32_t record, QPointF p) const {
    if (!hasFile_ || record < 0 || record >= cubes_.recordCount() || !cubes_.drawn(record)) return false;
    const CubeBoxXZ& c = cubes_.footprint(record);
    // Unlike cubeAt, the whole footprint plus a margin counts here, not just its border, and the
    // cube need not be outlined.
    const QRectF near = screenRect({c.minX, c.minZ, c.maxX, c.maxZ})
                            .normalized()
                            .adjusted(-kPickDistance, -kPickDistance, kPickDistance, kPickDistance);
    return near.contains(p);
}

std::size_t GridMapView::cubesInView() const {
    if (!hasFile_) return 0;
    std::vector<std::int32_t> seen;
    cubes_.query(visibleWorld(), seen);
    return seen.size();
}

void GridMapView::setHighlightedCell(std::optional<std::int32_t> cell) {
    const std::int64_t cells = static_cast<std::int64_t>(grid_.CellCountX) * grid_.CellCountZ;
    // A number outside 1 ... W x H, or a grid without cells, clears the highlight rather than
    // storing it.
    if (cell && (*cell < 1 || *cell > cells || !GridWorldRect(grid_))) cell.reset();
    highlight_ = cell;
    update();
}

void GridMapView::fit() {
    const WorldRect target = FitTarget(grid_);
    // Sizes are held to at least 1, so a zero-sized widget still gives a finite scale.
    const double w = std::max(1, width()), h = std::max(1, height());
    // A flat target would divide by zero; the tiny floor keeps the scale finite.
    const double spanX = std::max(target.maxX - target.minX, 1e-30);
    const double spanZ = std::max(target.maxZ - target.minZ, 1e-30);
    // The fitted scale is also kept as the reference for zoomAbout's bounds.
    pixelsPerUnit_ = fitPixelsPerUnit_ = kFitMargin * std::min(w / spanX, h / spanZ);
    centreX_ = (target.minX + target.maxX) / 2;
    centreZ_ = (target.minZ + target.maxZ) / 2;
    update();
    emit viewChanged();
}

QPointF GridMapView::worldToScreen(double x, double z) const {
    // Screen y grows downwards while Z grows upwards, so the Z offset is subtracted.
    return {width() / 2.0 + (x - centreX_) * pixelsPerUnit_, height() / 2.0 - (z - centreZ_) * pixelsPerUnit_};
}

QPointF GridMapView::screenToWorld(QPointF p) const {
    return {centreX_ + (p.x() - width() / 2.0) / pixelsPerUnit_, centreZ_ - (p.y() - height() / 2.0) / pixelsPerUnit_};
}

WorldRect GridMapView::visibleWorld() const {
    // Because screen y runs against Z, the bottom-left pixel gives the minimum corner and the
    // top-right pixel gives the maximum.
    const QPointF a = screenToWorld(QPointF(0, height())), b = screenToWorld(QPointF(width(), 0));
    return {a.x(), a.y(), b.x(), b.y()};
}

QRectF GridMapView::screenRect(const WorldRect& r) const {
    // The world corner (minX, maxZ) maps to the screen's top-left.
    return QRectF(worldToScreen(r.minX, r.maxZ), worldToScreen(r.maxX, r.minZ));
}

PickedPoint GridMapView::pickAt(QPointF p) const {
    const QPointF world = screenToWorld(p);
    // One pixel's width in world units is the rounding resolution, so the coordinates carry no
    // more decimals than the zoom can tell apart.
    return PickPoint(grid_, world.x(), world.y(), 1 / pixelsPerUnit_);
}

QString GridMapView::describe(QPointF p) const {
    if (!hasFile_) return {};
    const PickedPoint picked = pickAt(p);
    QString text = tr("X: %1  Z: %2  ").arg(ShortFloatText(picked.x), ShortFloatText(picked.z));
    if (!picked.cell) return text + tr("no cell");
    const auto k = static_cast<std::size_t>(*picked.cell);
    // A cell beyond the stored counts reads as 0 references.
    const std::int32_t n = k < grid_.CellReferenceCounts.size() ? grid_.CellReferenceCounts[k] : 0;
    return text + (n == 1 ? tr("cell %1 (1 reference)").arg(*picked.cell)
                          : tr("cell %1 (%2 references)").arg(*picked.cell).arg(n));
}

void GridMapView::zoomAbout(QPointF p, double factor) {
    double wanted = pixelsPerUnit_ * factor;
    // The zoom-in cap is the smaller of a million times the fitted scale and the scale at which
    // the narrower cell step reaches kMaxCellPixels. The cap is never below the fitted scale.
    double most = fitPixelsPerUnit_ * 1e6;
    if (GridWorldRect(grid_))
        most = std::min(most, kMaxCellPixels / std::min(std::fabs(grid_.CellStepX), std::fabs(grid_.CellStepZ)));
    wanted = std::clamp(wanted, fitPixelsPerUnit_ / kMaxZoomOut, std::max(most, fitPixelsPerUnit_));
    const QPointF before = screenToWorld(p);
    pixelsPerUnit_ = wanted;
    const QPointF after = screenToWorld(p);
    // Keep the world point under the cursor where it was.
    centreX_ += before.x() - after.x();
    centreZ_ += before.y() - after.y();
    userMoved_ = true;
    update();
    emit viewChanged();
}

void GridMapView::panBy(QPointF pixels) {
    centreX_ -= pixels.x() / pixelsPerUnit_;
    // Dragging down moves the centre up in Z, because screen y runs against Z.
    centreZ_ += pixels.y() / pixelsPerUnit_;
    userMoved_ = true;
    update();
    emit viewChanged();
}

void GridMapView::resizeEvent(QResizeEvent*) {
    // Until the user zooms or pans, each resize refits. After that the centre and scale stay, and
    // listeners are only told the view changed.
    if (!userMoved_) fit();
    else emit viewChanged();
}

void GridMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    pressPos_ = lastPos_ = event->position();
}

void GridMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        // A press turns into a drag only after the cursor moves the platform's start-drag
        // distance, so a slightly shaky click still picks.
        if (!dragging_ && (p - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            // The pan uses the step since the last move, not since the press, so the drawing
            // follows the cursor.
            panBy(p - lastPos_);
            lastPos_ = p;
        }
    }
    emit cursorTextChanged(describe(p));
    emit cursorMoved(p);
}

void GridMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    // A release after a drag only ends the drag. A release without one picks a cube first, or else
    // a point.
    const bool picked = !dragging_;
    pressed_ = dragging_ = false;
    setCursor(Qt::CrossCursor);
    if (!picked || !hasFile_) return;
    if (const std::optional<std::int32_t> cube = cubeAt(event->position())) {
        emit cubePicked(*cube);
        return;
    }
    const PickedPoint p = pickAt(event->position());
    emit pointPicked(p.x, p.z);
}

void GridMapView::wheelEvent(QWheelEvent* event) {
    // Only vertical wheel motion zooms, and a negative delta zooms out by the inverse factor.
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // One notch of 120 zooms by the square root of two.
    zoomAbout(event->position(), std::pow(2.0, delta / 240.0));
    // The rounding resolution changed with the zoom, so the status text is recomputed even though
    // the cursor did not move.
    emit cursorTextChanged(describe(event->position()));
    event->accept();
}

// Empty text tells listeners the cursor left the view.
void GridMapView::leaveEvent(QEvent*) { emit cursorTextChanged(QString()); }

} // namespace velkar::ui
