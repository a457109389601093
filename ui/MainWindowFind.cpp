// The find panel's commands: the search at a point, and blanking and
// restoring the records that it listed.
#include <charconv>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

#include "search/CellLocator.h"
#include "ui/DecimalText.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

// Title of every dialog that the find commands raise.
const QString kFindTitle = QStringLiteral("Find");

// The text of the entry numbered `number`, marked as blanked after a delete.
QString EntryText(ClipAction mark, int number) {
    // "(X)" marks an entry whose record was blanked, and "( )" marks any other entry. `number` is
    // the 1-based row, so row 0 shows as 1. The translation context and text match those that
    // restoreBlankedRecord writes, so both places must change together.
    return (mark == ClipAction::Delete ? QCoreApplication::translate("FindPanel", "(X) Клип.№ ")
                                       : QCoreApplication::translate("FindPanel", "( ) Клип.№ ")) +
           QString::number(number);
}

// Wraps the list's caption in double quotes for use inside messages.
QString ListName(layout::CollisionKind kind) { return QStringLiteral("\"%1\"").arg(ResultListCaption(kind)); }

} // namespace

// Writes the point into the X and Z boxes and then runs the same path as a typed search, so a
// click on the map and a typed point behave alike. It does nothing while no file is open.
void MainWindow::findAtPoint(float x, float z) {
    if (!session_.isOpen()) return;
    // The shortest text that reads back to the very same float.
    auto text = [](float v) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
    };
    findPanel_->pointX->setText(text(x));
    findPanel_->pointZ->setText(text(z));
    // The panel is shown only when it is hidden, and always before the search runs.
    if (findPanel_->isHidden()) showFindPanelWithoutReset();
    findAtTypedPoint();
}

// Parses both boxes and searches only when both hold a usable float. When both fail, only the X
// box is named.
void MainWindow::findAtTypedPoint() {
    if (!session_.isOpen()) return;
    const QString xText = findPanel_->pointX->text(), zText = findPanel_->pointZ->text();
    const std::optional<float> x = ReadCoordinate(xText);
    const std::optional<float> z = ReadCoordinate(zText);
    if (!x || !z) {
        const QString box = !x ? QStringLiteral("X") : QStringLiteral("Z");
        const QString text = !x ? xText : zText;
        bool isNumber = false;
        // Parses the text again as a double, with ',' turned into '.'. This tells a number that
        // ReadCoordinate refused but that still reads as a double (for example "1e39", beyond
        // float) apart from text that is no number at all (for example "abc").
        QString(text).replace(u',', u'.').toDouble(&isNumber);
        if (isNumber)
            dialogs_->tell(kFindTitle, tr("The %1 box holds %2, which lies beyond any point of a level "
                                          "(about -3.4e38 to 3.4e38).\nType a smaller number; nothing was searched.")
                                           .arg(box, text));
        else
            dialogs_->tell(kFindTitle, tr("The %1 box does not hold a number: \"%2\".\n"
                                          "Type a number such as 12.5 or -3,75; nothing was searched.")
                                           .arg(box, text));
        return;
    }
    // The reset comes before the search, so it also happens when the search below is refused.
    resetFindPanel(true);
    try {
        // A throw is reported through refuse, and then no list is filled and searchDone is not
        // emitted.
        session_.find(*x, *z);
    } catch (const std::exception& e) {
        refuse(kFindTitle, tr("Nothing was searched."), e);
        return;
    }
    // The lists are filled first, then the status line is set, then any omissions dialog is shown.
    // Last comes searchDone, on which the grid map marks the searched cell.
    showSearchResult();
    saySearchResult();
    tellSearchOmissions();
    emit searchDone();
}

void MainWindow::saySearchResult() {
    const CollisionFile& file = *session_.file();
    const std::optional<std::int32_t> cell = session_.searchResult().Cell;
    if (!cell) {
        // The upper bounds come from CellUpperX/Z at the cell count, which is the edge just past
        // the last cell.
        say(tr("The point lies outside the grid: X from %1 to %2, Z from %3 to %4.")
                .arg(FloatText(file.ClipAreaMinX), FloatText(CellUpperX(file, file.CellCountX)),
                     FloatText(file.ClipAreaMinZ), FloatText(CellUpperZ(file, file.CellCountZ))));
        return;
    }
    // The found cell is used directly as an index into the per-cell reference counts.
    const std::int32_t references = file.CellReferenceCounts[static_cast<std::size_t>(*cell)];
    if (references == 0) say(tr("Cell %1 lists no collision objects.").arg(*cell));
    else say(tr("Cell %1: %2 references.").arg(*cell).arg(references));
}

// Fills one panel list per result list. Entry m is shown 1-based, while the journal is asked with
// the 0-based m - 1.
void MainWindow::showSearchResult() {
    for (const ResultList& results : session_.searchResult().Lists) {
        QStringList entries;
        entries.reserve(static_cast<qsizetype>(results.Entries.size()));
        // A record that this window blanked and can still bring back keeps its "(X)".
        for (std::size_t m = 1; m <= results.Entries.size(); ++m)
            entries << EntryText(session_.journalCanRestore(results.Kind, m - 1) ? ClipAction::Delete
                                                                                 : ClipAction::Restore,
                                 static_cast<int>(m));
        // addItems appends to whatever the list already holds.
        findPanel_->controls(results.Kind).list->addItems(entries);
    }
}

// Gathers one line for each list that lost references and one line for references past the end of
// the file. A single dialog is raised only when there is at least one line.
void MainWindow::tellSearchOmissions() {
    const SearchResult& search = session_.searchResult();
    QStringList lines;
    for (const ResultList& results : search.Lists)
        if (results.LeftOut > 0)
            lines << QStringLiteral(
                         "%1 references of cell %3 were left out of the %2 list, which holds at most %4 entries.")
                         .arg(results.LeftOut)
                         .arg(ListName(results.Kind))
                         .arg(search.Cell.value_or(0))
                         .arg(layout::Info(results.Kind).listCapacity);
    if (search.PastEnd > 0)
        lines << QStringLiteral("%1 references name records that reach past the end of the file; "
                                "they are not listed.")
                     .arg(search.PastEnd);
    if (!lines.isEmpty()) dialogs_->tell(kFindTitle, lines.join(u'\n'));
}

// Acts on one entry of one list. Delete always takes the search-copy path. Restore asks the
// session where the old bytes are and then goes to the journal, reports that nothing can be
// restored, or writes the search copy back.
void MainWindow::applyClipAction(layout::CollisionKind kind, ClipAction action) {
    const QString title = action == ClipAction::Delete ? QStringLiteral("Delete collision")
                                                       : QStringLiteral("Undo delete");
    QListWidget* list = findPanel_->controls(kind).list;
    if (!session_.isOpen() || list->count() == 0) return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs_->tell(title, QStringLiteral("Select an entry of the %1 list first.").arg(ListName(kind)));
        return;
    }
    // Only the first selected row is acted on.
    const int row = selected.front().row();
    const auto index = static_cast<std::size_t>(row);
    const RestoreSource source = action == ClipAction::Restore ? session_.restoreSource(kind, index)
                                                               : RestoreSource::SearchCopy;
    // The journal path returns before emitFileChanged below, because restoreFromJournal emits it
    // itself.
    if (source == RestoreSource::Journal) {
        const ResultEntry& entry = session_.searchResult().Lists[layout::Index(kind)].Entries[index];
        if (!restoreFromJournal(kind, entry.RecordOffset, title)) return;
        // `action` is Restore here, so the entry gets "( )".
        list->item(row)->setText(EntryText(action, row + 1));
        say(tr("Entry %1 of the %2 list restored in %3.").arg(row + 1).arg(ListName(kind), openFileName()));
        return;
    }
    if (source == RestoreSource::Nothing) {
        dialogs_->tell(title, QStringLiteral("Entry %1 of the %2 list was already blank when it was listed, and "
                                             "this window holds no earlier copy of it: there is nothing to "
                                             "restore. Nothing was written.")
                                  .arg(row + 1)
                                  .arg(ListName(kind)));
        return;
    }
    // A throw leaves the entry text and mark as they were and emits no fileChanged.
    std::optional<RecordEdit> edit;
    try {
        edit = action == ClipAction::Delete ? session_.blank(kind, index) : session_.restoreEntry(kind, index);
    } catch (const std::exception& e) {
        refuse(title, tr("Entry %1 of the %2 list was not changed.").arg(row + 1).arg(ListName(kind)), e);
        return;
    }
    // After a delete, the blanked-records window is redrawn.
    if (action == ClipAction::Delete) showJournal();
    // The mark follows the record only once the write has succeeded.
    list->item(row)->setText(EntryText(action, row + 1));
    say(action == ClipAction::Delete
            ? tr("Entry %1 of the %2 list blanked in %3 (%4 bytes at offset %5); \"<<\" writes it back.")
                  .arg(row + 1)
                  .arg(ListName(kind), openFileName())
                  .arg(edit->before.size())
                  .arg(edit->fileOffset)
            : tr("Entry %1 of the %2 list restored in %3.").arg(row + 1).arg(ListName(kind), openFileName()));
    // Passes the kind and the record offset, so that listeners such as the grid map can follow
    // this one edit.
    emitFileChanged({FileEdit::Change::RecordRewritten, kind, edit->recordOffset});
}

} // namespace velkar::ui
