// The window's file commands: opening a collision file and saving its size limit.
#include <cmath>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>

#include "model/CollisionFileLoader.h"
#include "model/SizeLimitWriter.h"
#include "ui/FileInfoPanel.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {

void MainWindow::openFileFromDialog() {
    const std::optional<QString> path = dialogs_->askOpenPath();
    if (path) openFile(*path);
}

void MainWindow::openFile(const QString& path) {
    // Loaded whole before anything in the window changes, so a refused file leaves the open one current.
    std::unique_ptr<CollisionFile> loaded;
    try {
        loaded = std::make_unique<CollisionFile>(LoadCollisionFile(QFile::encodeName(path).toStdString(), *fs_));
    } catch (const std::exception& e) {
        dialogs_->tell(QStringLiteral("Open tree.klz"),
                       QStringLiteral("%1 could not be opened:\n%2").arg(path, QString::fromUtf8(e.what())));
        return;
    }
    pathLabel_->setText(path);
    takeLoadedFile(std::move(loaded));
    createMenu_->menuAction()->setEnabled(true);
    findMenu_->menuAction()->setEnabled(true);
    fileInfoAction_->setEnabled(true);
    resetFindPanel();
    emit fileChanged();
}

void MainWindow::takeLoadedFile(std::unique_ptr<CollisionFile> loaded) {
    // The model is pointed at the new names before the old file goes away.
    objectNames_->setNames(&loaded->ObjectNames);
    file_ = std::move(loaded);
    fileInfoPanel_->showFile(*file_);
    applyCodePage();
    followJournal();
    selectLastObject();
}

void MainWindow::selectLastObject() {
    const int rows = objectNames_->rowCount();
    if (rows == 0) return;
    const QModelIndex last = objectNames_->index(rows - 1);
    objectList_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    objectList_->scrollTo(last);
}

void MainWindow::saveSizeLimit() {
    const QString title = QStringLiteral("Save the size limit");
    if (!file_) {
        dialogs_->tell(title, QStringLiteral("No collision file is open."));
        return;
    }
    const QString text = fileInfoPanel_->sizeLimitBox->text();
    if (std::isnan(file_->SizeLimit) && text == kNaNSizeLimitText) {
        // Saving it would read "NaN" as 0 and destroy the value that is there.
        dialogs_->tell(title, QStringLiteral("The size limit in %1 is not a number (NaN), and no text reads back "
                                             "as one. Type a number to replace it; nothing was written.")
                                  .arg(QString::fromStdString(file_->FilePath)));
        return;
    }
    try {
        SaveSizeLimit(*file_, text.toStdString(), *fs_);
    } catch (const std::exception& e) {
        dialogs_->tell(title, QStringLiteral("The size limit was not saved in %1:\n%2")
                                  .arg(QString::fromStdString(file_->FilePath), QString::fromUtf8(e.what())));
        return;
    }
    emit fileChanged();
}

} // namespace velkar::ui
