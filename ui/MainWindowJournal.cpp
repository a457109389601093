// The record of what "Delete collision" blanked in the open file, so that it
// can be undone after the find panel was emptied or the file loaded again.
#include <QCoreApplication>
#include <QListWidget>
#include <QStringList>

#include "ui/BlankedRecordsWindow.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/ScreenFit.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

// Title of journal messages and of refused restores started from the blanked-records window.
const QString kJournalTitle = QStringLiteral("Blanked records");

// The names of the open file's objects as the object list shows them.
ObjectNameLookup NamesIn(const ObjectListModel& names) {
    // The lambda holds a reference to the model, so it must not outlive objectNames_. An index
    // outside the rows gives an empty name.
    return [&names](std::int32_t index) {
        if (index < 0 || index >= names.rowCount()) return QString();
        return names.data(names.index(index)).toString();
    };
}

} // namespace

// When the journal started over, it is only redrawn. When the check failed, only the message is
// shown and the window is not redrawn. Otherwise the window is redrawn and each dropped record is
// listed with its reason in one dialog.
void MainWindow::showJournalFollow(const JournalFollow& follow) {
    if (follow.startedOver) {
        showJournal();
        return;
    }
    if (follow.checkFailure) {
        dialogs_->tell(kJournalTitle, QStringLiteral("The blanked records could not be checked; they are kept "
                                                     "and checked again before a restore:\n%1")
                                          .arg(QString::fromUtf8(follow.checkFailure->c_str())));
        return;
    }
    showJournal();
    const std::vector<DroppedRecord>& dropped = follow.dropped;
    if (dropped.empty()) return;
    QStringList lines;
    for (const DroppedRecord& d : dropped)
        lines << QStringLiteral("%1: %2").arg(BlankedRecordText(d.Record, NamesIn(*objectNames_)),
                                              QString::fromStdString(d.Why));
    dialogs_->tell(kJournalTitle,
                   QStringLiteral("%1 changed since it was blanked, so its old bytes were let go and it can no "
                                  "longer be restored here:\n%2")
                       .arg(dropped.size() == 1 ? QStringLiteral("A blanked record")
                                                : QStringLiteral("%1 blanked records").arg(dropped.size()),
                            lines.join(u'\n')));
}

void MainWindow::showJournal() {
    // Does nothing until the blanked-records window has been created.
    if (blankedWindow_) blankedWindow_->showRecords(session_.journal().records(), NamesIn(*objectNames_));
}


// Creates the window once, connects its restore request and places it. Each later call only
// redraws the window and brings it to the front.
void MainWindow::showBlankedRecords() {
    if (!blankedWindow_) {
        blankedWindow_ = new BlankedRecordsWindow(this);
        connect(blankedWindow_, &BlankedRecordsWindow::restoreRequested, this, &MainWindow::restoreBlankedRecord);
        // Beside this window, not wherever the window manager puts a new one.
        PlaceBeside(*blankedWindow_, *this);
    }
    showJournal();
    blankedWindow_->show();
    blankedWindow_->raise();
    blankedWindow_->activateWindow();
}

void MainWindow::restoreBlankedRecord(int row) {
    const std::vector<BlankedRecord>& records = session_.journal().records();
    // An out-of-range row, or a closed file, does nothing.
    if (!session_.isOpen() || row < 0 || static_cast<std::size_t>(row) >= records.size()) return;
    const BlankedRecord& r = records[static_cast<std::size_t>(row)];
    const layout::CollisionKind kind = r.Kind;
    const std::optional<RecordEdit> edit = restoreFromJournal(kind, r.RecordOffset, kJournalTitle);
    if (!edit) return;
    // Every entry of the last search that names the record shows it back.
    QListWidget* list = findPanel_->controls(kind).list;
    // Indices of the last search are 0-based and shown 1-based. An index at or past the list's
    // current count is skipped.
    for (const std::size_t i : edit->entries)
        if (static_cast<int>(i) < list->count())
            list->item(static_cast<int>(i))
                ->setText(QCoreApplication::translate("FindPanel", "( ) Клип.№ ") + QString::number(i + 1));
}

std::optional<RecordEdit> MainWindow::restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset,
                                                         const QString& title) {
    // The record's name is read before the restore, so both the success and failure messages can
    // use it.
    const QString name = QString::fromStdString(session_.journal().find(kind, recordOffset)->Name());
    std::optional<RecordEdit> edit;
    try {
        edit = session_.restoreFromJournal(kind, recordOffset);
    } catch (const std::exception& e) {
        // The journal is redrawn on failure as well as on success.
        showJournal();
        refuse(title, tr("%1 was not restored.").arg(name), e);
        return std::nullopt;
    }
    showJournal();
    say(tr("%1 restored in %2 from the bytes kept when it was blanked.").arg(name, openFileName()));
    // Reports the rewritten record with its offset, as a delete from the find panel does.
    emitFileChanged({FileEdit::Change::RecordRewritten, kind, recordOffset});
    return edit;
}

} // namespace velkar::ui
