// The record of what "Delete collision" blanked in the open file, so that it
// can be undone after the find panel was emptied or the file loaded again.
#include <QCoreApplication>
#include <QListWidget>
#include <QStringList>

#include "model/FormatError.h"
#include "search/RecordRestore.h"
#include "ui/BlankedRecordsWindow.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

const QString kJournalTitle = QStringLiteral("Blanked records");

} // namespace

void MainWindow::followJournal() {
    if (journal_.filePath() != file_->FilePath) {
        journal_.startFile(file_->FilePath);
        showJournal();
        return;
    }
    std::vector<DroppedRecord> dropped;
    try {
        dropped = journal_.keepStillBlank(*file_, *fs_);
    } catch (const std::exception& e) {
        dialogs_->tell(kJournalTitle, QStringLiteral("The blanked records could not be checked; they are kept "
                                                     "and checked again before a restore:\n%1")
                                          .arg(QString::fromUtf8(e.what())));
        return;
    }
    showJournal();
    if (dropped.empty()) return;
    QStringList lines;
    for (const DroppedRecord& d : dropped)
        lines << QStringLiteral("%1: %2").arg(QString::fromStdString(d.Record.Name()), QString::fromStdString(d.Why));
    dialogs_->tell(kJournalTitle,
                   QStringLiteral("%1 changed since it was blanked, so its old bytes were let go and it can no "
                                  "longer be restored here:\n%2")
                       .arg(dropped.size() == 1 ? QStringLiteral("A blanked record")
                                                : QStringLiteral("%1 blanked records").arg(dropped.size()),
                            lines.join(u'\n')));
}

void MainWindow::showJournal() {
    if (blankedWindow_) blankedWindow_->showRecords(journal_.records());
}

void MainWindow::showBlankedRecords() {
    if (!blankedWindow_) {
        blankedWindow_ = new BlankedRecordsWindow(this);
        connect(blankedWindow_, &BlankedRecordsWindow::restoreRequested, this, &MainWindow::restoreBlankedRecord);
    }
    showJournal();
    blankedWindow_->show();
    blankedWindow_->raise();
    blankedWindow_->activateWindow();
}

void MainWindow::restoreBlankedRecord(int row) {
    if (!file_ || row < 0 || static_cast<std::size_t>(row) >= journal_.records().size()) return;
    const BlankedRecord& r = journal_.records()[static_cast<std::size_t>(row)];
    const layout::CollisionKind kind = r.Kind;
    const std::uint32_t offset = r.RecordOffset;
    if (!restoreFromJournal(kind, offset, kJournalTitle)) return;
    // Every entry of the last search that names the record shows it back.
    const ResultList& results = search_.Lists[layout::Index(kind)];
    QListWidget* list = findPanel_->controls(kind).list;
    for (std::size_t i = 0; i < results.Entries.size() && static_cast<int>(i) < list->count(); ++i)
        if (results.Entries[i].RecordOffset == offset)
            list->item(static_cast<int>(i))
                ->setText(QCoreApplication::translate("FindPanel", "( ) Клип.№ ") + QString::number(i + 1));
}

bool MainWindow::restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset, const QString& title) {
    const std::vector<std::uint8_t> original = journal_.find(kind, recordOffset)->Original;
    const QString name = QString::fromStdString(journal_.find(kind, recordOffset)->Name());
    try {
        journal_.restore(*file_, kind, recordOffset, *fs_);
    } catch (const std::exception& e) {
        showJournal();
        refuse(title, tr("%1 was not restored.").arg(name), e);
        return false;
    }
    // Copies that a search took of the blanked record now stand for the bytes that are back.
    for (ResultEntry& entry : search_.Lists[layout::Index(kind)].Entries)
        if (entry.RecordOffset == recordOffset && IsBlanked(kind, entry.Backup)) entry.Backup = original;
    showJournal();
    say(tr("%1 restored in %2 from the bytes kept when it was blanked.").arg(name, openFileName()));
    emitFileChanged({FileEdit::Change::RecordRewritten, kind, recordOffset});
    return true;
}

bool MainWindow::isJournalBlanked(const ResultList& list, std::size_t index) const {
    const ResultEntry& entry = list.Entries[index];
    const BlankedRecord* r = journal_.find(list.Kind, entry.RecordOffset);
    return r && !RestoreRefusal(list.Kind, entry.Backup, r->Original);
}

} // namespace velkar::ui
