// The window's file commands: opening a collision file, reloading it,
// following it on disk, and saving its size limit.
#include <cmath>
#include <memory>

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "model/FormatError.h"
#include "model/PlainReason.h"
#include "text/NumberText.h"
#include "ui/CodePageMenu.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/RecentFiles.h"
#include "ui/ReloadBar.h"
#include "ui/ScreenFit.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {
// How often, and how long apart, the watch tries to find a file that a rename is putting in place.
constexpr int kRearmTries = 8;
constexpr int kRearmPauseMs = 125;
} // namespace

void MainWindow::openFileFromDialog() {
    const QString folder = openPath_.isEmpty() ? RecentFiles::lastFolder() : QFileInfo(openPath_).absolutePath();
    const std::optional<QString> path = dialogs_->askOpenPath(folder);
    if (path) openFile(*path);
}

void MainWindow::openFile(const QString& path) {
    if (!load(path, QStringLiteral("Open tree.klz"))) return;
    resetFindPanel();
    say(tr("Opened %1: %2 objects.").arg(openFileName()).arg(session_.file()->ObjectCount));
    emit fileChanged();
}

namespace {

// The one local file that `data` carries; empty when it carries anything else.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    openFile(path);
}

bool MainWindow::load(const QString& path, const QString& title) {
    // A refused file leaves the open one current, in the session and in the window.
    OpenedFile opened;
    // A page chosen by hand belongs to its file; every other file is read with Automatic.
    const std::string codePage = CodePageMenu::rememberedFor(path);
    try {
        opened = session_.open(QFile::encodeName(path).toStdString(), {.codePage = codePage});
    } catch (const std::exception& e) {
        dialogs_->explain(title, tr("%1 could not be opened. %2").arg(path, QString::fromStdString(PlainReason(e))),
                          QString::fromUtf8(e.what()));
        return false;
    }
    openPath_ = path;
    codePageMenu_->showRequest(codePage);
    codePageMenu_->setEnabled(true);
    pathLabel_->setText(path);
    showOpenedFile(std::move(opened));
    createMenu_->menuAction()->setEnabled(true);
    findMenu_->menuAction()->setEnabled(true);
    fileInfoAction_->setEnabled(true);
    reloadAction_->setEnabled(true);
    setWindowTitle(openFileName() + QStringLiteral(" - ") + kCaption);
    RecentFiles::add(path);
    fillRecentMenu();
    reloadBar_->setFileName(openFileName());
    setReloadOffered(false);
    watchOpenFile();
    reopenRememberedPanels();
    return true;
}

void MainWindow::showOpenedFile(OpenedFile opened) {
    // The model is pointed at the new names before the old state goes away.
    objectNames_->setNames(&session_.file()->ObjectNames);
    opened.previous.reset();
    fileInfoPanel_->showFile(*session_.file());
    showCodePage();
    showJournalFollow(opened.journal);
    selectLastObject();
}

void MainWindow::selectLastObject() {
    const int rows = objectNames_->rowCount();
    if (rows == 0) return;
    const QModelIndex last = objectNames_->index(rows - 1);
    objectList_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    objectList_->scrollTo(last);
}

QString MainWindow::openFileName() const { return QFileInfo(openPath_).fileName(); }

void MainWindow::reloadFile() {
    if (!session_.isOpen()) return;
    const bool searchAgain = session_.searched();
    if (!load(openPath_, tr("Reload"))) return;
    // The lists showed records of the file as it was; the point stays and is searched again.
    resetFindPanel(true);
    const QString reloaded = tr("Reloaded %1 as it is on disk now.").arg(openFileName());
    say(reloaded);
    emit fileChanged();
    if (searchAgain) {
        findAtTypedPoint();
        say(reloaded + u' ' + statusMessage_->text());
    }
}

bool MainWindow::offersReload() const { return !reloadBar_->isHidden(); }

void MainWindow::setReloadOffered(bool offered) {
    if (offersReload() == offered) return;
    const int height = reloadBar_->sizeHint().height();
    reloadBar_->setVisible(offered);
    // The strip adds its height below the client area, so that nothing above it moves;
    // a maximised window has no room to grow and lends the client area's bottom.
    if (isMaximized() || isFullScreen()) return;
    resize(width(), this->height() + (offered ? height : -height));
    // At the screen's bottom the window gives the strip's room back from the scrolled client area.
    FitOnScreen(*this);
}

void MainWindow::watchOpenFile() {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    watcher_->addPath(openPath_);
}

void MainWindow::openFileChangedOnDisk() {
    if (!session_.isOpen()) return;
    if (!watcher_->files().contains(openPath_) && !watcher_->addPath(openPath_)) {
        // Between the rename's two steps the file may be missing for a moment.
        auto tries = std::make_shared<int>(kRearmTries);
        auto* timer = new QTimer(this);
        timer->setInterval(kRearmPauseMs);
        connect(timer, &QTimer::timeout, this, [this, timer, tries] {
            if (watcher_->files().contains(openPath_) || watcher_->addPath(openPath_) || --*tries == 0) {
                timer->deleteLater();
                openFileChangedOnDisk();
            }
        });
        timer->start();
        return;
    }
    // The window's own writes leave the file as its state records it.
    if (!session_.unchangedOnDisk()) setReloadOffered(true);
}

void MainWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList paths = RecentFiles::paths();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        QAction* action =
            recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        action->setObjectName(QStringLiteral("recent%1").arg(i + 1));
        // A file that is gone stays in the list, shown disabled, in case its disk comes back.
        action->setEnabled(QFileInfo::exists(path));
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    recentMenu_->setEnabled(!paths.isEmpty());
}

void MainWindow::say(const QString& text) { statusMessage_->setText(text); }

void MainWindow::refuse(const QString& title, const QString& what, const std::exception& e) {
    const QString message = what + u' ' + QString::fromStdString(PlainReason(e));
    const QString details = QString::fromUtf8(e.what());
    if (!dynamic_cast<const FileChangedError*>(&e)) {
        dialogs_->explain(title, message, details);
        return;
    }
    setReloadOffered(true);
    if (dialogs_->offerReload(title, message, details)) reloadFile();
}

void MainWindow::saveSizeLimit() {
    const QString title = QStringLiteral("Save the size limit");
    if (!session_.isOpen()) {
        dialogs_->tell(title, QStringLiteral("No collision file is open."));
        return;
    }
    const CollisionFile& file = *session_.file();
    const QString what = tr("The size limit was not saved in %1.").arg(QString::fromStdString(file.FilePath));
    const QString text = fileInfoPanel_->sizeLimitBox->text();
    if (std::isnan(file.SizeLimit) && text == kNaNSizeLimitText) {
        // Saving it would read "NaN" as 0 and destroy the value that is there.
        dialogs_->explain(title,
                          what + u' ' +
                              tr("The size limit in this file is not a number (NaN), and no text "
                                 "reads back as one. Type a number to replace it; nothing was written."),
                          QStringLiteral("SizeLimit is NaN"));
        return;
    }
    // Where the window shows numbers with a decimal comma, a typed comma
    // looks like one, but it ends the number: the user decides before it is written.
    if (QLocale().decimalPoint() == QStringLiteral(",") && text.contains(u',')) {
        const std::optional<float> reads = ReadSizeLimitNumber(text.toStdString());
        if (reads) {
            QString value = SizeLimitBoxText(*reads);
            // A whole number is named as typed, without the box's ".0".
            if (value.endsWith(QStringLiteral(".0"))) value.chop(2);
            if (!dialogs_->confirm(title, tr("%1 reads as %2: a comma ends the number. Write %2?").arg(text, value))) {
                say(tr("The size limit was not saved: type it with a full stop, as in %1.")
                        .arg(QString(text).replace(u',', u'.')));
                return;
            }
        }
    }
    float saved = 0;
    try {
        saved = session_.setSizeLimit(text.toStdString()).written;
    } catch (const FormatError& e) {
        // Refused before any write: the typed text, not the file, is at fault.
        dialogs_->explain(title, what + u' ' + tr("Type a smaller number; nothing was changed."),
                          QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        refuse(title, what, e);
        return;
    }
    // The box shows what was written, which may be less than what was typed.
    fileInfoPanel_->sizeLimitBox->setText(SizeLimitBoxText(saved));
    say(tr("Size limit %1 written to %2.").arg(FloatText(saved), openFileName()));
    emitFileChanged({FileEdit::Change::DescriptorValue});
}

} // namespace velkar::ui
