// Edit > History: lists the open file's edits, takes the file back or
// forward to a chosen one byte for byte, refuses with a reason when the file
// changed, and follows the window to another file.
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/HistoryWindow.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

// The column of the table, by its heading.
enum Column { kTime, kState, kWhat, kWhere };

// Finds the column by its heading text rather than trusting the enum as an index, so the table's
// columns may be reordered. A missing heading ends the run with qFatal.
QString Cell(const QTableWidget* table, int row, Column column) {
    // Listed in the order of the Column enum, so kHeadings[column] is that column's heading.
    static const char* const kHeadings[] = {"Time", "State", "What", "Where"};
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c)->text() == QLatin1String(kHeadings[column]))
            return table->item(row, c)->text();
    qFatal("the table has no column %s", kHeadings[column]);
}

QStringList ColumnTexts(const QTableWidget* table, Column column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) texts << Cell(table, row, column);
    return texts;
}

// Each editing helper ends with note(). states[0] is therefore the file before any edit and
// states[i] is the file after the i-th edit, matching row i of the history table.
struct HistoryHarness : WindowHarness {
    std::string path;
    std::vector<std::vector<std::uint8_t>> states; // the file before the edits, then after each

    // Writes the fixture, opens it through the harness and takes the first snapshot before any
    // edit.
    explicit HistoryHarness(const test::FileSpec& fixture = test::EveryKindInCellOne()) {
        path = test::WriteTempFile(test::BuildFile(fixture));
        open(path);
        states.push_back(test::ReadFile(path));
    }
    // Triggers the History action on every call and aborts the run if no visible window results.
    ui::HistoryWindow* history() {
        action("history")->trigger();
        ui::HistoryWindow* window = this->window.historyWindow();
        if (!window || !window->isVisible()) qFatal("the History window did not show");
        return window;
    }
    void note() { states.push_back(test::ReadFile(path)); }

    // Fills the cube panel with centre 5, 1, 5 and size 4 × 2 × 4, picks material 3 and inserts
    // the cube. The history later describes it as "Create cube … in 1 cell".
    void createCube(const QString& name) {
        action("kubp")->trigger();
        for (auto [box, text] :
             {std::pair{"kub_x", "5"}, {"kub_y", "1"}, {"kub_z", "5"}, {"kub_l", "4"}, {"kub_h", "2"}, {"kub_b", "4"}})
            type(box, QString::fromLatin1(text));
        type("imyat", name);
        materials()->setCurrentIndex(3);
        click("Command34");
        note();
    }
    // Searches at (5, 5), requires at least one cube in the kk81 list, selects the first and
    // blanks it. The run aborts if the search finds no cube.
    void blankACube() {
        action("poiskk")->trigger();
        type("xxxx", QStringLiteral("5"));
        type("zzzz", QStringLiteral("5"));
        click("Command1");
        QListWidget* cubes = list("kk81");
        if (cubes->count() == 0) qFatal("the search found no cube to blank");
        cubes->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        click("Command11");
        note();
    }
    // Sets the header's size limit through the file info panel; the history shows it as "Set the
    // size limit to …".
    void setSizeLimit(const QString& text) {
        action("fileinfo")->trigger();
        type("Text17", text);
        click("Command24");
        note();
    }
    // Selecting a row programmatically chooses a target without running it, unlike doubleClick.
    void choose(ui::HistoryWindow* window, int row) { window->table->selectRow(row); }
    void doubleClick(ui::HistoryWindow* window, int row) {
        const QTableWidget* table = window->table;
        const QPoint at = table->visualItemRect(table->item(row, kWhat)).center();
        // The first click chooses the line, the second runs it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    }
    // Everything the window told.
    QString told() const { return dialogs.messages.join('\n'); }
};

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The C locale keeps number and time texts predictable. The static QTemporaryDir lives
        // until the process ends, so every test's histories go to this run's own folder.
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
        // A state folder of this run's own for the edit histories.
        static QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }

    // Three edits give four rows: the start row plus one per edit.
    void listsTheEditsAndMovesToAChosenOne() {
        HistoryHarness w;
        w.createCube(QStringLiteral("c&ate"));
        w.blankACube();
        w.setSizeLimit(QStringLiteral("9"));
        QVERIFY2(w.told().isEmpty(), qPrintable(w.told()));
        ui::HistoryWindow* history = w.history();
        QTableWidget* table = history->table;
        const QStringList what = ColumnTexts(table, kWhat);
        QCOMPARE(what.size(), 4);
        QCOMPARE(what[0], QStringLiteral("The file before these edits"));
        // A table shows "&" as it is.
        QCOMPARE(what[1], QStringLiteral("Create cube \"c&ate\" in 1 cell"));
        QVERIFY2(what[2].startsWith(QStringLiteral("Blank Cube record ")), qPrintable(what[2]));
        QCOMPARE(what[3], QStringLiteral("Set the size limit to \"9\""));
        QVERIFY2(Cell(table, 1, kWhere).startsWith(QStringLiteral("centre 5, 1, 5; at ")),
                 qPrintable(Cell(table, 1, kWhere)));
        // mid(6) drops "Blank " (six characters), so the Where text starts with the "Cube record
        // …" part of the What text.
        QVERIFY2(Cell(table, 2, kWhere).startsWith(what[2].mid(6) + QStringLiteral("; at byte ")),
                 qPrintable(Cell(table, 2, kWhere)));
        QVERIFY2(Cell(table, 3, kWhere).startsWith(QStringLiteral("size limit in the header; at byte ")),
                 qPrintable(Cell(table, 3, kWhere)));
        // The start row has no time; edit rows carry a time in yyyy-MM-dd HH:mm:ss form.
        QVERIFY(Cell(table, 0, kTime).isEmpty());
        QVERIFY2(QDateTime::fromString(Cell(table, 1, kTime), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(),
                 qPrintable(Cell(table, 1, kTime)));
        QCOMPARE(ColumnTexts(table, kState), (QStringList{"start", "done", "done", "done, the file now"}));
        // The file as it is now is chosen, and is no move.
        QCOMPARE(table->currentRow(), 3);
        QVERIFY(!history->undoButton->isEnabled() && !history->redoButton->isEnabled());
        QCOMPARE(history->findChild<QLabel*>(QStringLiteral("historyReason"))->text(),
                 QStringLiteral("This line is the file as it is now."));

        // Back to after the cube: the blank and the size limit are undone.
        w.choose(history, 1);
        // Choosing a row before the present one allows only undo.
        QVERIFY(history->undoButton->isEnabled() && !history->redoButton->isEnabled());
        QTest::mouseClick(history->undoButton, Qt::LeftButton);
        QVERIFY2(w.told().isEmpty(), qPrintable(w.told()));
        // The file must match the snapshot after the first edit byte for byte.
        QVERIFY(test::ReadFile(w.path) == w.states[1]);
        // Rows 2 and 3 are undone, so the count is 2, and the message names the earliest undone
        // edit, what[2].
        QCOMPARE(w.labelText("statusMessage"),
                 QStringLiteral("Undid 2 edits in tree.klz, back to before \"%1\".").arg(what[2]));
        QCOMPARE(ColumnTexts(table, kState), (QStringList{"start", "done, the file now", "undone", "undone"}));
        QCOMPARE(table->item(3, kWhat)->foreground().color(), QColor(0x80, 0x80, 0x80));
        // The created cube's object name stays, because only the blank and the size limit were
        // undone.
        QCOMPARE(w.objectNames(), (QStringList{"one", "two", "three", "c&ate"}));
        QVERIFY(w.action("redo")->isEnabled()); // the Edit menu follows

        // A double-click on the first line undoes the rest.
        w.doubleClick(history, 0);
        QVERIFY(test::ReadFile(w.path) == w.states[0]);
        QCOMPARE(w.labelText("statusMessage"),
                 QStringLiteral("Undid \"Create cube \"c&ate\" in 1 cell\" in tree.klz."));
        QCOMPARE(w.objectNames(), (QStringList{"one", "two", "three"}));

        // Forward to the last one makes all three again.
        w.choose(history, 3);
        // From row 0, choosing the last row allows only redo, and redoing restores the snapshot
        // after the third edit.
        QVERIFY(!history->undoButton->isEnabled() && history->redoButton->isEnabled());
        QTest::mouseClick(history->redoButton, Qt::LeftButton);
        QVERIFY2(w.told().isEmpty(), qPrintable(w.told()));
        QVERIFY(test::ReadFile(w.path) == w.states[3]);
        QCOMPARE(w.labelText("statusMessage"),
                 QStringLiteral("Redid 3 edits in tree.klz, up to \"Set the size limit to \"9\"\"."));
        QCOMPARE(ColumnTexts(table, kState), (QStringList{"start", "done", "done", "done, the file now"}));
    }

    void aChangedFileTakesTheMovesAwayWithTheReason() {
        HistoryHarness w;
        // After two edits and an undo to row 1, the file is changed outside the window. Undo
        // towards row 0 and redo towards row 2 must then both be refused.
        w.setSizeLimit(QStringLiteral("9"));
        w.setSizeLimit(QStringLiteral("12"));
        ui::HistoryWindow* history = w.history();
        w.choose(history, 1);
        QTest::mouseClick(history->undoButton, Qt::LeftButton);
        QVERIFY(test::ReadFile(w.path) == w.states[1]);
        test::ChangeBehindOurBack(w.path);
        const auto changed = test::ReadFile(w.path);
        // The outside change is made before refresh, so the rows are judged against the changed
        // bytes.
        history->refresh();
        const auto* reason = history->findChild<QLabel*>(QStringLiteral("historyReason"));
        for (const auto& [row, button, words] :
             {std::tuple{0, history->undoButton, "; nothing was undone"},
              std::tuple{2, history->redoButton, " was undone; nothing was redone"}}) {
            w.choose(history, row);
            // The reason shows in both the label and the tooltip of the blocked button. Its ending
            // differs with the direction: undo says nothing was undone, while redo says the change
            // was undone and nothing was redone.
            const QString why = QString::fromStdString(w.path) +
                                QStringLiteral(" was changed by another program since this edit") + words;
            QVERIFY(!history->undoButton->isEnabled() && !history->redoButton->isEnabled());
            QCOMPARE(reason->text(), why);
            QCOMPARE(button->toolTip(), why);
            // A double-click asks for nothing and writes nothing.
            w.doubleClick(history, row);
            QVERIFY2(w.told().isEmpty(), qPrintable(w.told()));
            QVERIFY(test::ReadFile(w.path) == changed);
        }
    }

    void followsTheWindowToAnotherFile() {
        WindowHarness w;
        ui::HistoryWindow* history = nullptr;
        // Opened before any file: the table is empty and both buttons are off.
        w.action("history")->trigger();
        history = w.window.historyWindow();
        QVERIFY(history && history->isVisible());
        QCOMPARE(history->table->rowCount(), 0);
        QVERIFY(!history->undoButton->isEnabled() && !history->redoButton->isEnabled());

        const std::string first = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        // Both files have identical bytes, so the check below shows that their histories stay
        // apart even when the contents match.
        const std::string second = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        w.open(first);
        w.action("fileinfo")->trigger();
        w.type("Text17", QStringLiteral("9"));
        w.click("Command24");
        QCOMPARE(history->table->rowCount(), 2);
        w.open(second);
        QCOMPARE(ColumnTexts(history->table, kWhat), QStringList{"The file before these edits"});
        const auto* summary = history->findChild<QLabel*>(QStringLiteral("historySummary"));
        QVERIFY2(summary->text().startsWith(QString::fromStdString(second)), qPrintable(summary->text()));
        // The file info boxes are typed into again without triggering fileinfo a second time.
        w.type("Text17", QStringLiteral("12"));
        w.click("Command24");
        QCOMPARE(ColumnTexts(history->table, kWhat).last(), QStringLiteral("Set the size limit to \"12\""));
        // The first file keeps its own history.
        w.open(first);
        QCOMPARE(ColumnTexts(history->table, kWhat).last(), QStringLiteral("Set the size limit to \"9\""));
    }
};

} // namespace

// QTEST_MAIN creates the application and runs the private slots in order. The .moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
