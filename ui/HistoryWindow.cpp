/*
 * Shows the open file's edit history in a table and asks for undo or redo moves to a chosen line.
 * refresh asks the session for the history, notes how many edits are done and why a further undo
 * or redo would be refused, and rebuilds every row. Row 0 is the file before any edit, and entry i
 * is row i + 1, so row done_ is the file as it is now. showChoice enables the one button that
 * leads to the selected row, or explains why not. moveToChoice emits the number of steps between
 * the two rows.
 */
#include "ui/HistoryWindow.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "session/EditSession.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/HistoryPlace.h"

namespace velkar::ui {
namespace {

// Column indices, with kColumns as their count.
enum Column { kTime, kState, kWhat, kWhere, kColumns };

const QColor kUndoneText{0x80, 0x80, 0x80};

// `seconds` since 1970 in local time: "2026-12-13 14:02:11".
QString LocalTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One line of the table: greyed when its edit is undone, bold for the file as it is now.
void SetLine(QTableWidget* table, int row, const QStringList& cells, bool undone, bool now) {
    // Missing cells come out empty through QStringList::value.
    for (int column = 0; column < kColumns; ++column) {
        auto* item = new QTableWidgetItem(cells.value(column));
        // The last column is cut to the window's width.
        item->setToolTip(cells.value(column));
        // Without ItemIsEditable, cells can be selected but never edited.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (undone) item->setForeground(kUndoneText);
        if (now) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        table->setItem(row, column, item);
    }
}

} // namespace

HistoryWindow::HistoryWindow(const EditSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QStringLiteral("History"));
    setAccessibleName(QStringLiteral("History of the open file"));
    setFont(WindowFont());
    SetBackground(this, colours::kPanel);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("historySummary"));
    summary_->setWordWrap(true);
    SetTextColour(summary_, colours::kText);
    table = new QTableWidget(0, kColumns, this);
    table->setObjectName(QStringLiteral("historyTable"));
    table->setAccessibleName(QStringLiteral("Edits of the open file"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("State"), QStringLiteral("What"), QStringLiteral("Where")});
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(kWhere, QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    // "&Edits:" takes the focus to the table with Alt+E.
    auto* caption = new QLabel(QStringLiteral("&Edits:"), this);
    caption->setBuddy(table);
    SetTextColour(caption, colours::kText);
    undoButton = new QPushButton(QStringLiteral("&Undo to here"), this);
    undoButton->setObjectName(QStringLiteral("undoToHere"));
    undoButton->setAccessibleName(QStringLiteral("Undo to the chosen line"));
    redoButton = new QPushButton(QStringLiteral("&Redo to here"), this);
    redoButton->setObjectName(QStringLiteral("redoToHere"));
    redoButton->setAccessibleName(QStringLiteral("Redo to the chosen line"));
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("historyReason"));
    reason_->setWordWrap(true);
    reason_->setTextFormat(Qt::PlainText);
    SetTextColour(reason_, colours::kText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(undoButton);
    buttons->addWidget(redoButton);
    buttons->addStretch();
    layout->addWidget(summary_);
    layout->addWidget(caption);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    layout->addWidget(reason_);
    resize(720, 320);
    connect(table, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::showChoice);
    connect(table, &QTableWidget::cellDoubleClicked, this, &HistoryWindow::moveToChoice);
    connect(undoButton, &QPushButton::clicked, this, &HistoryWindow::moveToChoice);
    connect(redoButton, &QPushButton::clicked, this, &HistoryWindow::moveToChoice);
    refresh();
}

void HistoryWindow::refresh() {
    // The selection, the row count and done_ from before the rebuild decide later whether the
    // selection is kept.
    const int chosen = table->currentRow();
    const int oldRows = table->rowCount();
    const std::size_t oldDone = done_;
    open_ = session_.isOpen();
    if (!open_) {
        table->setRowCount(0);
        done_ = 0;
        summary_->setText(QStringLiteral("No file is open."));
        showChoice();
        return;
    }
    std::optional<std::string> warning;
    EditHistory history;
    // If reading the history throws, its message becomes the warning and the default-constructed
    // history is shown.
    try {
        history = session_.history(warning);
    } catch (const std::exception& e) {
        warning = e.what();
    }
    done_ = history.done;
    // The refusals are computed once per refresh and reused by each showChoice.
    undoRefusal_ = session_.nextMove(history, false).refusal;
    redoRefusal_ = session_.nextMove(history, true).refusal;
    const QString file = QString::fromStdString(session_.path());
    const std::size_t count = history.entries.size();
    QString summary = count == 0 ? QStringLiteral("%1 has no edits in its history.").arg(file)
                                 : QStringLiteral("%1: %2 %3, %4 done. Choose a line to take the file back or "
                                                  "forward to it.")
                                       .arg(file)
                                       .arg(count)
                                       .arg(count == 1 ? QStringLiteral("edit") : QStringLiteral("edits"))
                                       .arg(done_);
    if (warning) summary += QStringLiteral("\nThe stored history was not used: ") + QString::fromStdString(*warning);
    summary_->setText(summary);

    // One more row than there are entries, for the file before them.
    table->setRowCount(static_cast<int>(count) + 1);
    SetLine(table, 0,
            {QString(), done_ == 0 ? QStringLiteral("the file now") : QStringLiteral("start"),
             QStringLiteral("The file before these edits"), QString()},
            false, done_ == 0);
    for (std::size_t i = 0; i < count; ++i) {
        const HistoryEntry& e = history.entries[i];
        // Entry i sits in row i + 1. With 5 entries and done_ = 3, rows 1–2 read "done", row 3 is
        // the bold current line, and rows 4–5 are grey "undone".
        const bool now = i + 1 == done_;
        const bool undone = i >= done_;
        const QString state = now      ? QStringLiteral("done, the file now")
                              : undone ? QStringLiteral("undone")
                                       : QStringLiteral("done");
        SetLine(table, static_cast<int>(i) + 1,
                {LocalTime(e.time), state, QString::fromStdString(e.what), HistoryPlace(e)}, undone, now);
    }
    // A move elsewhere makes the file's line the natural next choice.
    const bool same = oldRows == table->rowCount() && oldDone == done_ && chosen >= 0;
    table->selectRow(same ? chosen : static_cast<int>(done_));
    showChoice();
}

void HistoryWindow::showChoice() {
    const int row = table->currentRow();
    const bool chosen = open_ && row >= 0;
    const auto line = static_cast<std::size_t>(chosen ? row : 0);
    // Rows above the current line are undo targets, and rows below it are redo targets.
    const bool back = chosen && line < done_;
    const bool forward = chosen && line > done_;
    QString why;
    // Reasons are tried in order: no file, no choice, the current line, then the refusal for the
    // chosen direction.
    if (!open_) why = QStringLiteral("No file is open.");
    else if (!chosen) why = QStringLiteral("Choose a line.");
    else if (line == done_) why = QStringLiteral("This line is the file as it is now.");
    else if (back && undoRefusal_) why = QString::fromStdString(*undoRefusal_);
    else if (forward && redoRefusal_) why = QString::fromStdString(*redoRefusal_);
    undoButton->setEnabled(back && !undoRefusal_);
    redoButton->setEnabled(forward && !redoRefusal_);
    // A button that does not apply to the chosen row gets a fixed hint rather than the row's
    // reason.
    const QString undoWhy = back ? why : QStringLiteral("Choose a line above the file as it is now.");
    const QString redoWhy = forward ? why : QStringLiteral("Choose an undone line below the file as it is now.");
    // Only a disabled button carries a tooltip.
    undoButton->setToolTip(undoButton->isEnabled() ? QString() : undoWhy);
    redoButton->setToolTip(redoButton->isEnabled() ? QString() : redoWhy);
    // Screen readers get the same text as the tooltip.
    undoButton->setAccessibleDescription(undoButton->toolTip());
    redoButton->setAccessibleDescription(redoButton->toolTip());
    reason_->setText(why);
}

void HistoryWindow::moveToChoice() {
    const int row = table->currentRow();
    if (!open_ || row < 0) return;
    const auto line = static_cast<std::size_t>(row);
    // The number of steps is the distance between the rows: with done_ = 3, row 1 asks for 2 undos
    // and row 5 for 2 redos. The enabled check makes a double-click on a refused row do nothing.
    if (line < done_ && undoButton->isEnabled()) emit moveRequested(false, done_ - line);
    else if (line > done_ && redoButton->isEnabled()) emit moveRequested(true, line - done_);
}

void HistoryWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Refreshes each time the window becomes the active one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refresh();
}

} // namespace velkar::ui
