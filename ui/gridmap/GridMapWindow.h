#pragma once
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "model/CollisionFile.h"
#include "model/CubeRecords.h"
#include "ui/FileEdit.h"

class QLabel;

namespace velkar::ui {

class GridMapLegend;
class GridMapView;

// The "Grid map" window: a non-modal, resizable top-level window that draws
// the loaded file's grid beside the main window. A click on the map offers
// the point through pointPicked, or the cube whose outline it hit through
// cubePicked; the window knows nothing of the find panel or the names.
class GridMapWindow : public QWidget {
    Q_OBJECT
public:
    explicit GridMapWindow(QWidget* parent = nullptr);

    // Shows `file`'s grid with the cube footprints `cubes` (see GridMapView::setFile).
    void setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes);
    // Shows `file`'s grid with the Cube section read from file.FilePath.
    // When it cannot be read, shows the grid without cubes and says why in
    // the status line; never throws.
    void showFile(const CollisionFile& file);
    // Follows `edit`, which made `file` out of the file shown, by reading
    // only the Cube record it touched; reads the Cube section again as
    // showFile does when that cannot be done. Never throws.
    void followEdit(const CollisionFile& file, const FileEdit& edit);
    // Shows `text` in the status line until the next pick, file or edit, or
    // until the pointer leaves the map or, after a cube was picked, that cube.
    void showPickedText(const QString& text);
    // Outlines the cell of the last search, or none.
    void setHighlightedCell(std::optional<std::int32_t> cell);
    // Fits the whole grid into the view.
    void fit();

    GridMapView* view() const { return view_; }
    // The status line's texts: under the cursor, and about the file shown.
    QString cursorText() const;
    QString fileText() const;
    QString pickedText() const;

signals:
    // The user clicked the map at (x, z).
    void pointPicked(float x, float z);
    // The user clicked the outline of Cube record `record`, which is `box`.
    void cubePicked(std::int32_t record, const velkar::CubeRecordBox& box);

private:
    void describeFile(const CollisionFile& file, const QString& problem);
    // Names the grid shown and the cubes drawn in the part of it in view.
    void describeView();
    bool followCubes(const CollisionFile& file, const FileEdit& edit);

    GridMapView* view_;
    GridMapLegend* legend_;
    QLabel* cursorLabel_;
    QLabel* fileLabel_;
    QLabel* pickedLabel_;
    bool cubesRead_ = false;                   // the cubes shown are those of the file shown
    QString problem_;                          // why the cubes are not shown, or empty
    std::optional<std::int32_t> pickedRecord_; // the cube whose text the status line shows
};

} // namespace velkar::ui
