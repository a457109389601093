// The find panel's commands: the search at a point, and blanking and
// restoring the records that it listed.
#include <charconv>

#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

#include "search/ClipEditor.h"
#include "ui/DecimalText.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

const QString kFindTitle = QStringLiteral("Find");

// The text of the entry numbered `number`, marked as blanked after a delete.
QString EntryText(ClipAction mark, int number) {
    return (mark == ClipAction::Delete ? QStringLiteral("(X) Клип.№ ") : QStringLiteral("( ) Клип.№ ")) +
           QString::number(number);
}

QString ListName(layout::CollisionKind kind) { return QStringLiteral("\"%1\"").arg(ResultListCaption(kind)); }

} // namespace

void MainWindow::findAtPoint(float x, float z) {
    if (!file_) return;
    // The shortest text that reads back to the very same float.
    auto text = [](float v) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
    };
    findPanel_->pointX->setText(text(x));
    findPanel_->pointZ->setText(text(z));
    if (findPanel_->isHidden()) showFindPanelWithoutReset();
    findAtTypedPoint();
}

void MainWindow::findAtTypedPoint() {
    if (!file_) return;
    const QString xText = findPanel_->pointX->text(), zText = findPanel_->pointZ->text();
    const std::optional<float> x = ReadCoordinate(xText);
    const std::optional<float> z = ReadCoordinate(zText);
    if (!x || !z) {
        dialogs_->tell(kFindTitle, QStringLiteral("The %1 box does not hold a number: \"%2\".\n"
                                                  "Type a number such as 12.5 or -3,75; nothing was searched.")
                                       .arg(!x ? QStringLiteral("X") : QStringLiteral("Z"), !x ? xText : zText));
        return;
    }
    for (const auto& kind : layout::kKinds) findPanel_->controls(kind.kind).list->clear();
    search_ = SearchResult{};
    searched_ = false;
    try {
        search_ = FindCollisionsAtPoint(*file_, *x, *z, *fs_);
    } catch (const std::exception& e) {
        search_ = SearchResult{};
        dialogs_->tell(kFindTitle, QString::fromUtf8(e.what()));
        return;
    }
    searched_ = true;
    showSearchResult();
    tellSearchOmissions();
    emit searchDone();
}

void MainWindow::showSearchResult() {
    for (const ResultList& results : search_.Lists) {
        QStringList entries;
        entries.reserve(static_cast<qsizetype>(results.Entries.size()));
        // A record that this window blanked and can still bring back keeps its "(X)".
        for (std::size_t m = 1; m <= results.Entries.size(); ++m)
            entries << EntryText(isJournalBlanked(results, m - 1) ? ClipAction::Delete : ClipAction::Restore,
                                 static_cast<int>(m));
        findPanel_->controls(results.Kind).list->addItems(entries);
    }
}

void MainWindow::tellSearchOmissions() {
    QStringList lines;
    for (const ResultList& results : search_.Lists)
        if (results.LeftOut > 0)
            lines << QStringLiteral("%1 references of cell %3 were left out of the %2 list, which holds at most %4 entries.")
                         .arg(results.LeftOut)
                         .arg(ListName(results.Kind))
                         .arg(search_.Cell.value_or(0))
                         .arg(layout::Info(results.Kind).listCapacity);
    if (search_.PastEnd > 0)
        lines << QStringLiteral("%1 references name records that reach past the end of the file; "
                                "they are not listed.")
                     .arg(search_.PastEnd);
    if (!lines.isEmpty()) dialogs_->tell(kFindTitle, lines.join(u'\n'));
}

void MainWindow::applyClipAction(layout::CollisionKind kind, ClipAction action) {
    const QString title = action == ClipAction::Delete ? QStringLiteral("Delete collision") : QStringLiteral("Undo delete");
    QListWidget* list = findPanel_->controls(kind).list;
    if (!file_ || list->count() == 0) return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs_->tell(title, QStringLiteral("Select an entry of the %1 list first.").arg(ListName(kind)));
        return;
    }
    const int row = selected.front().row();
    const ResultList& results = search_.Lists[layout::Index(kind)];
    const ResultEntry& entry = results.Entries[static_cast<std::size_t>(row)];
    if (action == ClipAction::Restore && journal_.find(kind, entry.RecordOffset)) {
        if (!restoreFromJournal(kind, entry.RecordOffset, title)) return;
        list->item(row)->setText(EntryText(action, row + 1));
        return;
    }
    if (action == ClipAction::Restore && IsBlanked(kind, entry.Backup)) {
        // Writing the copy back would put zeros over zeros and look like an undo.
        dialogs_->tell(title, QStringLiteral("Entry %1 of the %2 list was already blank when it was listed, and "
                                             "this window holds no earlier copy of it: there is nothing to "
                                             "restore. Nothing was written.")
                                  .arg(row + 1)
                                  .arg(ListName(kind)));
        return;
    }
    try {
        if (action == ClipAction::Delete)
            DeleteClip(*file_, results, static_cast<std::size_t>(row), *fs_);
        else
            RestoreClip(*file_, results, static_cast<std::size_t>(row), *fs_);
    } catch (const std::exception& e) {
        dialogs_->tell(title, QStringLiteral("Entry %1 of the %2 list was not changed:\n%3")
                                  .arg(row + 1)
                                  .arg(ListName(kind), QString::fromUtf8(e.what())));
        return;
    }
    if (action == ClipAction::Delete) {
        journal_.remember(kind, entry.RecordOffset, entry.Backup);
        showJournal();
    }
    // The mark follows the record only once the write has succeeded.
    list->item(row)->setText(EntryText(action, row + 1));
    emit fileChanged();
}

} // namespace velkar::ui
