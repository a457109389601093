#pragma once
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "model/CollisionFile.h"
#include "model/CubeRecords.h"
#include "ui/gridmap/GridMapColourScale.h"
#include "ui/gridmap/GridMapCubeIndex.h"
#include "ui/gridmap/GridMapGeometry.h"
#include "ui/gridmap/GridMapImage.h"

class QPainter;

namespace velkar::ui {

// The shortest text that reads back to `v`, with the locale's decimal point.
QString ShortFloatText(float v);

// Where a corner's label of `size` goes beside its mark at `mark`: below and
// right of it (`below`) or above and left, on the other side when that side
// leaves `area`, and moved into `area` as far as it fits.
QRectF CornerLabelBox(QSizeF size, QPointF mark, bool below, const QRectF& area);

// The drawing of a collision file's grid: cells shaded by ReferenceCount,
// cube footprints outlined, the clip area's corners marked and one cell
// highlighted; X grows to the right and Z upwards. A cube smaller on screen
// than kOutlineFrom pixels is not outlined: it adds to a translucent density
// layer, so that a level of many small cubes keeps its shading readable.
// The wheel zooms about the cursor, a left drag pans, and a left click
// without a drag picks the outlined cube under it, or else a point.
class GridMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kOutsideColour = qRgb(0x5A, 0x5D, 0x63);
    static constexpr QRgb kCubeColour = qRgb(0xFF, 0x1F, 0x8E);
    static constexpr QRgb kHighlightColour = qRgb(0xFF, 0x00, 0x00);
    static constexpr QRgb kGridLineColour = qRgb(0x30, 0x30, 0x30);
    static constexpr double kOutlineFrom = 4;  // pixels; smaller cubes go to the density layer
    static constexpr double kPickDistance = 3; // pixels from an outline that a click still picks it

    explicit GridMapView(QWidget* parent = nullptr);

    // Shows the grid of `file` and the footprints `cubes`. A file with the
    // same path and grid as the one shown keeps the view and the highlight;
    // any other is fitted and shown without a highlight.
    void setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes);
    // As above with the Cube records by record number, blank ones included.
    void setFileRecords(const CollisionFile& file, std::vector<CubeRecordBox> cubes);
    // Takes `file`'s CellReferenceCounts into the shading, keeping the cubes and the view.
    void setCellCounts(const CollisionFile& file);
    // Replaces Cube record `record` (a delete or a restore rewrote it).
    void replaceCube(std::int32_t record, const CubeRecordBox& box);
    // Adds a Cube record after the last (an insertion appended it).
    void appendCube(const CubeRecordBox& box);
    bool hasFile() const { return hasFile_; }
    // Outlines cell k; nothing, or a number outside 1 ... W x H, removes the outline.
    void setHighlightedCell(std::optional<std::int32_t> cell);
    std::optional<std::int32_t> highlightedCell() const { return highlight_; }
    // Zooms and pans so that the whole grid fills the view.
    void fit();
    // Moves the drawing by `pixels` on screen.
    void panBy(QPointF pixels);
    // Zooms by `factor` (above 1 magnifies) keeping the world point at widget
    // position `p` in place; the zoom stays within set bounds of the fitted one.
    void zoomAbout(QPointF p, double factor);

    const GridMapColourScale& colourScale() const { return scale_; }
    const GridMapImage& shading() const { return image_; }
    // The number of cubes drawn, and all Cube records by record number.
    std::size_t cubeCount() const { return cubes_.drawnCount(); }
    // The number of cubes drawn that meet the part of the grid in view.
    std::size_t cubesInView() const;
    // The descriptor of the file shown.
    const CollisionFile& shownGrid() const { return grid_; }
    const GridMapCubeIndex& cubes() const { return cubes_; }
    // Whether record `record` is drawn as an outline at the present zoom
    // rather than in the density layer.
    bool outlined(std::int32_t record) const;
    // The outlined cube whose outline passes within kPickDistance pixels of
    // widget position `p`, the nearest if several; nothing when none does.
    std::optional<std::int32_t> cubeAt(QPointF p) const;
    // True when widget position `p` lies on Cube record `record`'s footprint
    // or within kPickDistance pixels of its outline.
    bool overCube(std::int32_t record, QPointF p) const;

    // Where world point (x, z) is drawn, in widget pixels.
    QPointF worldToScreen(double x, double z) const;
    // The world point drawn at widget position `p`.
    QPointF screenToWorld(QPointF p) const;
    // The world rectangle the view shows now.
    WorldRect visibleWorld() const;
    // The point a click at widget position `p` would send.
    PickedPoint pickAt(QPointF p) const;
    // The status text for the cursor at `p`: "X: …  Z: …  cell k (n references)" or "… no cell".
    QString describe(QPointF p) const;

signals:
    // A click without a drag picked the point (x, z).
    void pointPicked(float x, float z);
    // A click without a drag on the outline of Cube record `record`.
    void cubePicked(std::int32_t record);
    // The status text for the cursor changed; empty when the cursor left.
    void cursorTextChanged(const QString& text);
    // The cursor moved to widget position `p`.
    void cursorMoved(QPointF p);
    // The zoom or the part of the grid in view changed.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF screenRect(const WorldRect& r) const;
    void paintShading(QPainter& painter, const WorldRect& grid) const;
    void paintGridLines(QPainter& painter, const WorldRect& grid) const;
    void paintCubes(QPainter& painter) const;
    void rebuildShading(const CollisionFile& file);
    void paintHighlight(QPainter& painter) const;
    void paintClipCorners(QPainter& painter) const;

    CollisionFile grid_; // the descriptor and CellReferenceCounts of the file shown
    bool hasFile_ = false;
    GridMapColourScale scale_;
    GridMapImage image_;
    GridMapCubeIndex cubes_;
    std::optional<std::int32_t> highlight_;

    double pixelsPerUnit_ = 1;
    double centreX_ = 0, centreZ_ = 0;
    double fitPixelsPerUnit_ = 1;
    bool userMoved_ = false; // until the user zooms or pans, a resize fits again

    bool pressed_ = false, dragging_ = false;
    QPointF pressPos_, lastPos_;
    mutable std::vector<std::int32_t> visible_;
    mutable QImage outlines_;                    // the layer the density and the cube outlines are set into
    mutable std::vector<std::uint16_t> density_; // small cubes per device pixel
};

} // namespace velkar::ui
