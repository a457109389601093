// The "Grid map" command: the map window follows the open file and the find
// panel, a click on it searches as typing the point would, and a click on a
// cube's outline selects the cube's name.
#include <QGuiApplication>
#include <QListView>
#include <QScreen>

#include "model/CubeRecords.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

constexpr int kMapWidth = 640;
constexpr int kNarrowestMap = 320;
constexpr int kGap = 8;

// Where a map of `margins` around its client area goes beside `frame`, the
// main window's frame, on `available`: to the right, else to the left, else
// on the wider side, narrowed; nothing when neither side has room.
std::optional<QRect> BesideFrame(const QRect& frame, const QRect& available, const QMargins& margins) {
    const int right = available.right() - frame.right() - kGap;
    const int left = frame.left() - available.left() - kGap;
    const int wanted = kMapWidth + margins.left() + margins.right();
    const int width = std::min(wanted, std::max(right, left));
    if (width < kNarrowestMap) return std::nullopt;
    const int x = right >= width ? frame.right() + 1 + kGap : frame.left() - kGap - width;
    const int height = std::min(frame.height(), available.height());
    const int y = std::clamp(frame.top(), available.top(), available.bottom() + 1 - height);
    return QRect(x, y, width, height).marginsRemoved(margins);
}

QString Range(float lo, float hi) { return QStringLiteral("%1 … %2").arg(ShortFloatText(lo), ShortFloatText(hi)); }

} // namespace

GridMapWindow* MainWindow::gridMap() const { return gridMap_; }

void MainWindow::showGridMap() {
    if (!session_.isOpen()) return;
    if (!gridMap_) {
        gridMap_ = new GridMapWindow(this);
        // Closing the map gives back the memory of its cubes; the next "Grid map" reads them again.
        gridMap_->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &MainWindow::fileChanged, gridMap_, [this] {
            const CollisionFile* file = session_.file();
            if (!file) return;
            if (edit_) return gridMap_->followEdit(*file, *edit_);
            gridMap_->showFile(*file);
            gridMap_->setHighlightedCell(lastSearchCell());
        });
        // The mark stays on the last searched cell until the next search.
        connect(this, &MainWindow::searchDone, gridMap_, [this] { gridMap_->setHighlightedCell(lastSearchCell()); });
        connect(gridMap_, &GridMapWindow::pointPicked, this, &MainWindow::findAtPoint);
        connect(gridMap_, &GridMapWindow::cubePicked, this, &MainWindow::showPickedCube);
        connect(gridMap_, &GridMapWindow::cubePicked, this,
                [this](std::int32_t record, const CubeRecordBox&) { chooseCubeRecord(record); });
        placeGridMap();
    }
    gridMap_->showFile(*session_.file());
    gridMap_->setHighlightedCell(lastSearchCell());
    gridMap_->show();
    gridMap_->raise();
    gridMap_->activateWindow();
}

void MainWindow::placeGridMap() {
    // Frame margins as this window has them; the map's own are not known before it is shown.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QScreen* screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(frame.topLeft(), QSize(4096, 4096));
    if (auto place = BesideFrame(frame, available, margins)) return gridMap_->setGeometry(*place);
    // No room on either side: the map goes over this window's right part, at
    // the screen's right edge. This window stays where the user put it.
    const int width = std::min(kMapWidth + margins.left() + margins.right(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int y = std::clamp(frame.top(), available.top(), available.bottom() + 1 - height);
    gridMap_->setGeometry(QRect(available.right() + 1 - width, y, width, height).marginsRemoved(margins));
}

void MainWindow::showPickedCube(std::int32_t record, const CubeRecordBox& box) {
    if (!gridMap_) return;
    const int rows = objectNames_->rowCount();
    QString name;
    if (box.objectIndex >= 0 && box.objectIndex < rows) {
        const QModelIndex row = objectNames_->index(box.objectIndex);
        objectList_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        objectList_->scrollTo(row);
        name = objectNames_->data(row).toString();
    }
    const QString who = name.isEmpty() ? tr("Cube record %1 (object %2, no name)").arg(record).arg(box.objectIndex)
                                       : tr("Cube \"%1\"").arg(name);
    const QString text = tr("%1: X %2, Y %3, Z %4")
                             .arg(who, Range(box.minX, box.maxX), Range(box.minY, box.maxY), Range(box.minZ, box.maxZ));
    gridMap_->showPickedText(text);
    say(text);
}

void MainWindow::emitFileChanged(const FileEdit& edit) {
    edit_ = edit;
    emit fileChanged();
    edit_.reset();
}

} // namespace velkar::ui
