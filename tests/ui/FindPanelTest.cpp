// The find panel driven through its widgets: searching at a point, blanking
// and restoring records, and every refusal leaving the file as it was.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

#include "model/CollisionFileLoader.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/BlankedRecordsWindow.h"
#include "ui/DecimalText.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

using layout::CollisionKind;

// Passes the arguments on in EncodeReference's own order, offset first, so the fixtures below can
// be written as code, then offset.
std::uint32_t Ref(std::uint8_t code, std::uint32_t offset) { return layout::EncodeReference(offset, code); }

// A 2 x 2 grid of step 10 with two records of every kind. Cell 1 names the
// second record of each kind; cell 2 holds the codes 0x00, 0x83, 0x00, 0x85.
test::FileSpec TwoOfEveryKind() {
    // Every test in this file that does not pass its own spec opens a fresh temporary copy of this
    // fixture, so no edit carries over into the next test.
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts = {2, 2, 2, 2, 2, 2};
    // Each cell 1 offset equals one record of its kind, so the reference names record index 1.
    // Cell 2's two 0x00 references, at offsets 0 and 32, name both 4ds records. A search at X 5, Z
    // 5 lands in cell 1 and one at X 15, Z 5 lands in cell 2.
    fixture.cells = {{Ref(0x00, 32), Ref(0x80, 184), Ref(0x81, 32), Ref(0x82, 24), Ref(0x83, 160), Ref(0x84, 20)},
                     {Ref(0x00, 0), Ref(0x83, 0), Ref(0x00, 32), Ref(0x85, 0)},
                     {},
                     {}};
    return fixture;
}

struct KindControls {
    const char* list;
    const char* remove;
    const char* undo;
};

// Gives the widget names of each kind's list, delete button and undo button, so one data-driven
// test can drive all six kinds. A value outside the six cases gets null names.
KindControls ControlsOf(CollisionKind kind) {
    switch (kind) {
    case CollisionKind::Mesh4ds: return {"kkx", "Command10", "Command31"};
    case CollisionKind::RotationalCube: return {"kk80", "Command26", "Command30"};
    case CollisionKind::Cube: return {"kk81", "Command11", "Command32"};
    case CollisionKind::Sphere: return {"kk82", "Command27", "Command29"};
    case CollisionKind::Plane: return {"kk83", "Command25", "Command33"};
    case CollisionKind::Cylinder: return {"kk84", "Command28", "Command2"};
    }
    return {};
}

// Item texts in row order, so a whole list can be compared in one QCOMPARE.
QStringList Entries(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

// Writes the fixture to its own temporary file, keeps the opening bytes in original for
// byte-for-byte checks, and opens the find panel through the poiskk action, so every test starts
// on the panel.
struct OpenWindow : WindowHarness {
    std::string path;
    std::vector<std::uint8_t> original;

    explicit OpenWindow(const test::FileSpec& fixture = TwoOfEveryKind()) {
        path = test::WriteTempFile(test::BuildFile(fixture));
        original = test::ReadFile(path);
        open(path);
        action("poiskk")->trigger();
    }
    void search(const QString& x, const QString& z) {
        type("xxxx", x);
        type("zzzz", z);
        // Command1 runs the search with whatever the two boxes hold.
        click("Command1");
    }
    // ClearAndSelect leaves exactly one selected row, which is also current, as the delete and
    // undo buttons expect.
    void select(const char* name, int row) { list(name)->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
};

} // namespace

class FindPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the locale so that reading the coordinate boxes and the texts of messages do not
    // depend on the machine running the tests.
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
    }

    // A caption sized before the window's font reached it cuts its last letters.
    void everyListCaptionShowsItsWholeText() {
        OpenWindow w;
        for (const char* name : {"Label88", "Label89", "Label97", "Label98", "Label99", "Label100"}) {
            const auto* caption = w.window.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(caption);
            // The caption passes only if its widget is at least as wide as its text measured in
            // the caption's own font.
            QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()),
                     qPrintable(caption->text()));
        }
    }

    // Every row stands for X 15, so with Z 5 each search lands in cell 2. The last row reads as 15
    // only after the blanks are trimmed and the exponent is applied.
    void listsTheCellsReferencesByKind_data() {
        QTest::addColumn<QString>("x");
        QTest::newRow("plain") << QStringLiteral("15");
        QTest::newRow("decimal comma") << QStringLiteral("15,0");
        QTest::newRow("decimal point") << QStringLiteral("15.25");
        QTest::newRow("sign, exponent, blanks") << QStringLiteral(" +1.5e1 ");
    }

    void listsTheCellsReferencesByKind() {
        QFETCH(QString, x);
        OpenWindow w;
        QSignalSpy done(&w.window, &ui::MainWindow::searchDone);
        w.search(x, QStringLiteral("5"));
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        // Cell 2's two 0x00 references fill kkx, and its 0x83 reference fills kk83. Entries are
        // numbered from 1 within each list, and "( )" marks a record that is not blanked.
        QCOMPARE(Entries(w.list("kkx")), (QStringList{"( ) Клип.№ 1", "( ) Клип.№ 2"}));
        QCOMPARE(Entries(w.list("kk83")), QStringList{"( ) Клип.№ 1"});
        // The cell's 0x85 reference shows in none of the six lists.
        for (const char* name : {"kk80", "kk81", "kk82", "kk84"}) QCOMPARE(w.list(name)->count(), 0);
        QCOMPARE(done.count(), 1);
        QCOMPARE(w.window.lastSearchCell(), std::optional<std::int32_t>(2));
        // Searching again numbers from 1 again, and a search writes nothing.
        w.click("Command1");
        QCOMPARE(Entries(w.list("kkx")), (QStringList{"( ) Клип.№ 1", "( ) Клип.№ 2"}));
        QVERIFY(test::ReadFile(w.path) == w.original);
    }

    // The second search finds no cell, and the lists filled by the first one, at X 5, Z 5, must be
    // emptied rather than kept.
    void aPointInNoCellListsNothing() {
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.search(QStringLiteral("20"), QStringLiteral("5"));
        for (const char* name : {"kkx", "kk80", "kk81", "kk82", "kk83", "kk84"}) QCOMPARE(w.list(name)->count(), 0);
        QCOMPARE(w.window.lastSearchCell(), std::nullopt);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void refusesTextThatIsNoNumber_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("z");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty X") << QString() << QStringLiteral("5") << QStringLiteral("X");
        QTest::newRow("letters in Z") << QStringLiteral("5") << QStringLiteral("five") << QStringLiteral("Z");
        QTest::newRow("two separators") << QStringLiteral("1.2.3") << QStringLiteral("5") << QStringLiteral("X");
        // 1e39 is larger than the largest finite float, about 3.4e38, so the text parses as a
        // number but cannot be held.
        QTest::newRow("beyond float") << QStringLiteral("5") << QStringLiteral("1e39") << QStringLiteral("Z");
        QTest::newRow("exponent without digits") << QStringLiteral("5e") << QStringLiteral("5") << QStringLiteral("X");
    }

    void refusesTextThatIsNoNumber() {
        QFETCH(QString, x);
        QFETCH(QString, z);
        QFETCH(QString, box);
        OpenWindow w;
        // A good search comes first, so that there are results which the refused search must leave
        // untouched.
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        QSignalSpy done(&w.window, &ui::MainWindow::searchDone);
        w.type("xxxx", x);
        w.type("zzzz", z);
        // The snapshot is taken after typing, so it compares only what the click does.
        const QStringList before = w.snapshot();
        w.click("Command1");
        QCOMPARE(w.snapshot(), before); // the last results stay
        QCOMPARE(done.count(), 0);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].startsWith(QStringLiteral("The %1 box").arg(box)),
                 qPrintable(w.dialogs.messages[0]));
    }

    void deletesAndRestoresThroughEachKindsButtons_data() {
        QTest::addColumn<int>("kind");
        // One row per entry of kKinds, named after it. The kind travels as an int so it can be
        // held in a test data column.
        for (const auto& info : layout::kKinds) QTest::newRow(info.name.data()) << static_cast<int>(info.kind);
    }

    void deletesAndRestoresThroughEachKindsButtons() {
        QFETCH(int, kind);
        const auto k = static_cast<CollisionKind>(kind);
        const layout::KindInfo& info = layout::Info(k);
        const KindControls c = ControlsOf(k);
        OpenWindow w;
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select(c.list, 0);
        w.click(c.remove);
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));

        // Exactly the kind's cleared range of its second record turned to zero.
        auto expected = w.original;
        // The search at X 5, Z 5 gives cell 1, whose references name record index 1. Adding one
        // record size to the section start gives that record's first byte.
        const std::int64_t R = w.window.collisionFile()->SectionStart(k) + info.recordSize;
        // The cleared spans are inclusive byte ranges counted from the record's start. Every other
        // byte of the file must stay as it was.
        for (int s = 0; s < info.clearedCount; ++s)
            for (int b = info.cleared[s].first; b <= info.cleared[s].last; ++b) expected[R + b] = 0;
        QVERIFY(test::ReadFile(w.path) == expected);
        // The entry gets the "(X)" mark and stays current and selected, so its undo button can act
        // at once.
        QCOMPARE(w.list(c.list)->item(0)->text(), QStringLiteral("(X) Клип.№ 1"));
        QCOMPARE(w.list(c.list)->currentRow(), 0);
        QVERIFY(w.list(c.list)->item(0)->isSelected());

        w.click(c.undo);
        QVERIFY(test::ReadFile(w.path) == w.original);
        QCOMPARE(w.list(c.list)->item(0)->text(), QStringLiteral("( ) Клип.№ 1"));
        QVERIFY(w.list(c.list)->item(0)->isSelected());
        // One fileChanged for the delete's write and one for the undo's write.
        QCOMPARE(changed.count(), 2);
    }

    // What may come between a delete and its undo; the undo still brings the record back.
    void undoesADeleteAfterTheListsWereEmptied_data() {
        QTest::addColumn<QStringList>("between");
        QTest::newRow("a new search") << QStringList{};
        // Each row lists the actions that run between the delete and the new search. "open"
        // reopens the same file, names starting with "Image" are widgets to click, and any other
        // name is an action to trigger.
        QTest::newRow("closing the find panel") << QStringList{"Image4", "poiskk"};
        QTest::newRow("About") << QStringList{"avt", "poiskk"};
        QTest::newRow("Finding collisions again") << QStringList{"poiskk"};
        QTest::newRow("opening the same file again") << QStringList{"open", "poiskk"};
    }

    void undoesADeleteAfterTheListsWereEmptied() {
        QFETCH(QStringList, between);
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select("kk84", 0);
        w.click("Command28");
        for (const QString& command : between) {
            if (command == QStringLiteral("open")) w.open(w.path);
            else if (command.startsWith(QStringLiteral("Image"))) w.click(qPrintable(command));
            else w.action(qPrintable(command))->trigger();
        }
        // The new search fills the lists again. The entry still shows "(X)" because the record's
        // bytes are still zero.
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        QCOMPARE(w.list("kk84")->item(0)->text(), QStringLiteral("(X) Клип.№ 1"));
        w.select("kk84", 0);
        w.click("Command2");
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QVERIFY(test::ReadFile(w.path) == w.original);
        QCOMPARE(w.list("kk84")->item(0)->text(), QStringLiteral("( ) Клип.№ 1"));
        // A restore removes the record's entry from the journal, which is left empty.
        QVERIFY(w.window.journal().records().empty());
    }

    void forgetsABlankedRecordThatChangedOutsideAndSaysSoOnce() {
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select("kk84", 0);
        w.click("Command28");
        // Another program writes into the blanked range of that very record.
        const CollisionFile loaded = LoadCollisionFile(w.path);
        // Adding 20 to the section start reaches the second Cylinder record, the one cell 1 names
        // and Command28 blanked.
        const std::int64_t record = loaded.SectionStart(CollisionKind::Cylinder) + 20;
        {
            std::fstream file(w.path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(record + 8);
            file.put('\x7F');
        }
        const auto changed = test::ReadFile(w.path);
        // Reopening finds that the kept record no longer matches the file, says so once, and drops
        // it from the journal.
        w.open(w.path);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].contains(QStringLiteral("Cylinder record 1")),
                 qPrintable(w.dialogs.messages[0]));
        QVERIFY(w.window.journal().records().empty());
        // The second reopen adds no message, because the record is already forgotten.
        w.open(w.path);
        QCOMPARE(w.dialogs.messages.size(), 1);
        w.action("poiskk")->trigger();
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        QCOMPARE(w.list("kk84")->item(0)->text(), QStringLiteral("( ) Клип.№ 1"));
        // Nothing was written back: the other program's byte stays.
        QVERIFY(test::ReadFile(w.path) == changed);
    }

    void anUndoWithNothingToBringBackWritesNothingAndSaysSo() {
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select("kk84", 0);
        w.click("Command28");
        const auto blanked = test::ReadFile(w.path);
        // Another file in between: the old bytes belonged to this run's view of the first.
        const std::string other = test::WriteTempFile(test::BuildFile(TwoOfEveryKind()));
        // After another file is opened and the first one is opened again, the list shows the
        // blanked record unmarked.
        w.open(other);
        w.open(w.path);
        w.action("poiskk")->trigger();
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        QCOMPARE(w.list("kk84")->item(0)->text(), QStringLiteral("( ) Клип.№ 1"));
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.select("kk84", 0);
        w.click("Command2");
        // The undo is refused with a single message and no write, and fileChanged is not emitted.
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].contains(QStringLiteral("nothing to restore")),
                 qPrintable(w.dialogs.messages[0]));
        QVERIFY(test::ReadFile(w.path) == blanked);
        QCOMPARE(changed.count(), 0);
    }

    void theBlankedRecordsWindowListsAndRestores() {
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select("kk84", 0);
        w.click("Command28");
        w.select("kk81", 0);
        w.click("Command11");
        w.action("blankedrecords")->trigger();
        ui::BlankedRecordsWindow* journal = w.window.blankedRecordsWindow();
        QVERIFY(journal && journal->isVisible());
        // One line for each blanked record, in the order of the deletes: first the Cylinder
        // record, then the Cube record.
        QCOMPARE(journal->list->count(), 2);
        // Each line names the entry as the find panel listed it, and the object where the record names one.
        QCOMPARE(journal->list->item(0)->text(),
                 QStringLiteral("Клип.№ 1 in the \"Cylinder\" list at X 5, Z 5 (Cylinder record 1) — 20 bytes kept"));
        QCOMPARE(journal->list->item(1)->text(),
                 QStringLiteral(
                     "Клип.№ 1 in the \"Cube\" list at X 5, Z 5, object \"two\" (Cube record 1) — 32 bytes kept"));
        journal->list->setCurrentRow(0);
        QTest::mouseClick(journal->restoreButton, Qt::LeftButton);
        QCOMPARE(w.list("kk84")->item(0)->text(), QStringLiteral("( ) Клип.№ 1")); // the entry follows its record
        QCOMPARE(w.list("kk81")->item(0)->text(), QStringLiteral("(X) Клип.№ 1"));
        w.click("Image4"); // the window does not need the find panel's lists
        // After the first restore the list has shrunk, so row 0 is now the Cube record.
        journal->list->setCurrentRow(0);
        QTest::mouseClick(journal->restoreButton, Qt::LeftButton);
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QVERIFY(test::ReadFile(w.path) == w.original);
        // Both restores together bring back the original bytes and empty the window's list.
        QCOMPARE(journal->list->count(), 0);
    }

    void anEmptyListsButtonsDoNothing() {
        OpenWindow w;
        // Cell 2 gives the Cube list kk81 no entries, so Command11 and Command32 have nothing to
        // act on. They must stay silent and write nothing.
        w.search(QStringLiteral("15"), QStringLiteral("5"));
        const QStringList before = w.snapshot();
        w.click("Command11");
        w.click("Command32");
        QCOMPARE(w.snapshot(), before);
        QVERIFY(w.dialogs.messages.isEmpty());
        QVERIFY(test::ReadFile(w.path) == w.original);
    }

    void refusesToWriteWithoutASelection() {
        OpenWindow w;
        w.search(QStringLiteral("15"), QStringLiteral("5"));
        // kkx holds two entries for cell 2. Clearing the selection leaves its delete and undo
        // buttons with nothing chosen.
        w.list("kkx")->clearSelection();
        const QStringList before = w.snapshot();
        for (const char* button : {"Command10", "Command31"}) w.click(button);
        QCOMPARE(w.snapshot(), before);
        // Both buttons are refused, each with its own message naming the list.
        QCOMPARE(w.dialogs.messages.size(), 2);
        QVERIFY(w.dialogs.messages[0].contains(QStringLiteral("Select an entry of the \"4ds collisions\" list")));
        QVERIFY(test::ReadFile(w.path) == w.original);
    }

    void keepsTheMarkWhenTheWriteFails_data() {
        QTest::addColumn<bool>("changedByAnotherProgram");
        QTest::newRow("write fails") << false;
        QTest::newRow("file changed since it was loaded") << true;
    }

    void keepsTheMarkWhenTheWriteFails() {
        QFETCH(bool, changedByAnotherProgram);
        OpenWindow w;
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        w.select("kk80", 0);
        w.click("Command26");
        QCOMPARE(w.list("kk80")->item(0)->text(), QStringLiteral("(X) Клип.№ 1"));
        // Two ways for the undo's write to fail: the file was changed outside since it was loaded,
        // or the harness fails every write.
        if (changedByAnotherProgram) test::ChangeBehindOurBack(w.path);
        else w.fs.failWrites = true;
        const auto before = test::ReadFile(w.path);
        w.click("Command30");
        // A failed undo leaves the "(X)" mark, because the record is still blank on disk.
        QCOMPARE(w.list("kk80")->item(0)->text(), QStringLiteral("(X) Клип.№ 1"));
        QVERIFY(test::ReadFile(w.path) == before);
        QCOMPARE(w.dialogs.messages.size(), 1);
        if (changedByAnotherProgram)
            QVERIFY(w.dialogs.messages[0].contains(QStringLiteral("changed on disk by another program")));
    }

    void aSearchOnAChangedFileSaysSo() {
        OpenWindow w;
        // The file changes before any search, so the very first search must notice it and fill no
        // list.
        test::ChangeBehindOurBack(w.path);
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.messages[0].contains(QStringLiteral("changed on disk by another program")));
        for (const char* name : {"kkx", "kk80", "kk81", "kk82", "kk83", "kk84"}) QCOMPARE(w.list(name)->count(), 0);
    }

    void listsNoMoreThanAListHoldsAndSaysHowManyWereLeftOut() {
        test::FileSpec fixture = TwoOfEveryKind();
        // Cell 1 gets 1003 references of code 0x81 at offset 0, so all of them fall into kk81.
        fixture.cells[0] = std::vector<std::uint32_t>(1003, Ref(0x81, 0));
        OpenWindow w(fixture);
        w.search(QStringLiteral("5"), QStringLiteral("5"));
        // The list stops at 1000 entries, and the message counts the 1003 - 1000 = 3 that are not
        // listed.
        QCOMPARE(w.list("kk81")->count(), 1000);
        QCOMPARE(w.list("kk81")->item(999)->text(), QStringLiteral("( ) Клип.№ 1000"));
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].contains(QStringLiteral("3 references of cell 1")),
                 qPrintable(w.dialogs.messages[0]));
    }

    void findAtPointShowsThePanelAndSearchesExactlyThere() {
        test::FileSpec fixture = TwoOfEveryKind();
        // Column 1 ends at 0.1f and the point is exactly that float. The search puts it in column
        // 2, so the cell is 2, column 2 of row 1.
        fixture.stepX = 0.1f; // the point 0.1f lies exactly on the bound of column 1
        fixture.stepZ = 10;
        WindowHarness h;
        h.open(test::WriteTempFile(test::BuildFile(fixture)));
        h.action("fileinfo")->trigger();
        QSignalSpy done(&h.window, &ui::MainWindow::searchDone);
        // Called with the file-information panel open: the find panel must take over and search at
        // once, with no click on Command1.
        h.window.findAtPoint(0.1f, 5.0f);
        QVERIFY(h.widget("Frame6")->isVisible());
        QVERIFY(!h.widget("Frame01")->isVisible());
        // The boxes must read back as exactly the floats that were sent, so the search on the
        // point and a search from the boxes agree.
        QCOMPARE(ui::ReadCoordinate(h.box("xxxx")->text()), std::optional<float>(0.1f));
        QCOMPARE(ui::ReadCoordinate(h.box("zzzz")->text()), std::optional<float>(5.0f));
        QCOMPARE(done.count(), 1);
        QCOMPARE(h.window.lastSearchCell(), std::optional<std::int32_t>(2));
        QCOMPARE(h.list("kk83")->count(), 1); // filled, not emptied after filling
    }
};

QTEST_MAIN(FindPanelTest)
#include "FindPanelTest.moc"
