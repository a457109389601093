// The window's Edit menu: Undo and Redo of the open file's edit history.
#include <QMenuBar>

#include "model/PlainReason.h"
#include "ui/EditMenu.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {

void MainWindow::buildEditMenu() {
    editMenu_ = new EditMenu(this);
    menuBar()->addMenu(editMenu_);
    connect(editMenu_, &EditMenu::undoRequested, this, [this] { moveInHistory(false); });
    connect(editMenu_, &EditMenu::redoRequested, this, [this] { moveInHistory(true); });
    // Named anew before it shows, since another program may have changed the file.
    connect(editMenu_, &QMenu::aboutToShow, this, [this] { editMenu_->follow(session_); });
    connect(this, &MainWindow::fileChanged, this, [this] { editMenu_->follow(session_); });
    connect(editMenu_, &EditMenu::historyRequested, this, &MainWindow::showHistoryWindow);
}

void MainWindow::moveInHistory(bool redo, std::size_t steps) {
    const QString title = redo ? tr("Redo") : tr("Undo");
    if (!session_.isOpen()) return;
    HistoryChange change;
    try {
        change = redo ? session_.redo(steps) : session_.undo(steps);
    } catch (const std::exception& e) {
        refuse(title, redo ? tr("Nothing was redone.") : tr("Nothing was undone."), e);
        editMenu_->follow(session_);
        return;
    }
    showOpenedFile(std::move(change.opened));
    // The lists showed records of the file as it was.
    resetFindPanel(true);
    const std::vector<HistoryStep>& done = change.move.steps;
    if (done.size() > 1) {
        // The last step names where the file now stands.
        const QString last = QString::fromStdString(done.back().what);
        say((redo ? tr("Redid %1 edits in %2, up to \"%3\".") : tr("Undid %1 edits in %2, back to before \"%3\"."))
                .arg(done.size())
                .arg(openFileName(), last));
    } else {
        const QString what = done.empty() ? QString() : QString::fromStdString(done.front().what);
        say((redo ? tr("Redid \"%1\" in %2.") : tr("Undid \"%1\" in %2.")).arg(what, openFileName()));
    }
    emit fileChanged();
}

} // namespace velkar::ui
