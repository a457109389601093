// Edit > History: the window that lists the open file's edits and takes the
// file back or forward to one of them, through the Edit menu's own path.
#include <QFileSystemWatcher>

#include "ui/HistoryWindow.h"
#include "ui/MainWindow.h"
#include "ui/ScreenFit.h"

namespace velkar::ui {

void MainWindow::showHistoryWindow() {
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(session_, this);
        connect(historyWindow_, &HistoryWindow::moveRequested, this, [this](bool redo, std::size_t steps) {
            moveInHistory(redo, steps);
            // A refused move emits no fileChanged, and may be refused because the file changed.
            historyWindow_->refresh();
        });
        connect(this, &MainWindow::fileChanged, historyWindow_, &HistoryWindow::refresh);
        // Another program's change of the file takes the moves away.
        connect(watcher_, &QFileSystemWatcher::fileChanged, historyWindow_, &HistoryWindow::refresh);
        // Beside this window, not wherever the window manager puts a new one.
        PlaceBeside(*historyWindow_, *this);
    }
    historyWindow_->refresh();
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

} // namespace velkar::ui
