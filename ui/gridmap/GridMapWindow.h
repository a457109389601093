#pragma once
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "model/CollisionFile.h"
#include "model/CubeRecords.h"

class QLabel;

namespace velkar::ui {

class GridMapLegend;
class GridMapView;

// The "Grid map" window: a non-modal, resizable top-level window that draws
// the loaded file's grid beside the main window. A click on the map offers
// the point through pointPicked; the window knows nothing of the find panel.
class GridMapWindow : public QWidget {
    Q_OBJECT
public:
    explicit GridMapWindow(QWidget* parent = nullptr);

    // Shows `file`'s grid with the cube footprints `cubes` (see GridMapView::setFile).
    void setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes);
    // Shows `file`'s grid with the cubes read from file.FilePath. When they
    // cannot be read, shows the grid without cubes and says why in the
    // status line; never throws.
    void showFile(const CollisionFile& file);
    // Outlines the cell of the last search, or none.
    void setHighlightedCell(std::optional<std::int32_t> cell);
    // Fits the whole grid into the view.
    void fit();

    GridMapView* view() const { return view_; }
    // The status line's texts: under the cursor, and about the file shown.
    QString cursorText() const;
    QString fileText() const;

signals:
    // The user clicked the map at (x, z).
    void pointPicked(float x, float z);

private:
    void describeFile(const CollisionFile& file, const QString& problem);

    GridMapView* view_;
    GridMapLegend* legend_;
    QLabel* cursorLabel_;
    QLabel* fileLabel_;
};

} // namespace velkar::ui
