// The window's file commands: opening a collision file and saving its size limit.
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

void MainWindow::tree_Click() {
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
    LabelP_->setText(path);
    TakeLoadedFile(std::move(loaded));
    newf_->menuAction()->setEnabled(true);
    f_->menuAction()->setEnabled(true);
    fileInfo_->setEnabled(true);
    ResetFindPanel();
    emit fileChanged();
}

void MainWindow::TakeLoadedFile(std::unique_ptr<CollisionFile> loaded) {
    // The model is pointed at the new names before the old file goes away.
    names_->setNames(&loaded->ObjectNames);
    file_ = std::move(loaded);
    Frame01_->showFile(*file_);
    SelectLastObject();
}

void MainWindow::SelectLastObject() {
    const int rows = names_->rowCount();
    if (rows == 0) return;
    const QModelIndex last = names_->index(rows - 1);
    List1_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    List1_->scrollTo(last);
}

void MainWindow::Command24_Click() {
    const QString title = QStringLiteral("Save the size limit");
    if (!file_) {
        dialogs_->tell(title, QStringLiteral("No collision file is open."));
        return;
    }
    try {
        SaveSizeLimit(*file_, Frame01_->Text17->text().toStdString(), *fs_);
    } catch (const std::exception& e) {
        dialogs_->tell(title, QStringLiteral("The size limit was not saved in %1:\n%2")
                                  .arg(QString::fromStdString(file_->FilePath), QString::fromUtf8(e.what())));
        return;
    }
    emit fileChanged();
}

} // namespace velkar::ui
