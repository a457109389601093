// The "Grid map" command: the map window follows the open file and the find
// panel, and a click on it searches as typing the point would.
#include <QGuiApplication>
#include <QScreen>

#include "ui/gridmap/GridMapWindow.h"
#include "ui/MainWindow.h"

namespace velkar::ui {

void MainWindow::showGridMap() {
    if (!file_) return;
    if (!gridMap_) {
        gridMap_ = new GridMapWindow(this);
        connect(this, &MainWindow::fileChanged, gridMap_, [this] {
            if (file_) gridMap_->showFile(*file_);
            gridMap_->setHighlightedCell(lastSearchCell());
        });
        connect(this, &MainWindow::searchDone, gridMap_,
                [this] { gridMap_->setHighlightedCell(lastSearchCell()); });
        connect(gridMap_, &GridMapWindow::pointPicked, this, &MainWindow::findAtPoint);
        // Beside the editor, where the screen has room for it.
        const QRect frame = frameGeometry();
        QRect place(frame.right() + 8, frame.top(), 640, frame.height());
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            if (!available.contains(place)) place.moveTopLeft(available.topLeft() + QPoint(40, 40));
        }
        gridMap_->setGeometry(place);
    }
    gridMap_->showFile(*file_);
    gridMap_->setHighlightedCell(lastSearchCell());
    gridMap_->show();
    gridMap_->raise();
    gridMap_->activateWindow();
}

} // namespace velkar::ui
