// The "Change Cube" panel and "Remove cube": a Cube record chosen by its
// number, from the Cube list and on the grid map; a change and a removal that
// write what the edit session writes and that Undo takes back byte for byte;
// and every refusal leaving the file as it was.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "session/EditSession.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/CubeEditPanel.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

using layout::CollisionKind;

// 2 x 2 cells of 10 from the origin and three cubes named north, south and
// east, X from r to r + 3, Y from 0 to 1 and Z from 2 to 5 (the builder's
// boxes), material r; cell 1 lists cube 1, cell 4 a mesh.
test::FileSpec LevelWithCubes() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"north", "south", "east"};
    fixture.counts[layout::Index(CollisionKind::Cube)] = 3;
    fixture.counts[layout::Index(CollisionKind::Mesh4ds)] = 1;
    fixture.cells = {{layout::EncodeReference(32, layout::kCubeCode)}, {}, {}, {layout::EncodeReference(0, 0x00)}};
    return fixture;
}

// The same bytes at a second path, for an edit session to repeat the window's edit on.
std::string CopyOf(const std::string& path) {
    return test::WriteTempFile(test::ReadFile(path), std::filesystem::path(path).filename().string());
}

struct CubeEditWindow : WindowHarness {
    std::string path;
    std::vector<std::uint8_t> original;

    CubeEditWindow() {
        path = test::WriteTempFile(test::BuildFile(LevelWithCubes()));
        original = test::ReadFile(path);
        open(path);
    }
    ui::CubeEditPanel& panel() const { return *window.cubeEditPanel(); }
    void choose(const QString& record) {
        action("changecube")->trigger();
        type("chg_record", record);
        click("chg_choose");
    }
    QStringList fields() const {
        QStringList texts;
        for (const char* name : {"chg_x", "chg_y", "chg_z", "chg_l", "chg_h", "chg_b"}) texts << box(name)->text();
        return texts;
    }
    // Searches cell 1, which lists cube 1 ("south"), and selects its entry in the Cube list.
    void selectSouthInTheCubeList() {
        window.findAtPoint(5, 5);
        QListWidget* cubes = list("kk81");
        QCOMPARE(cubes->count(), 1);
        cubes->setCurrentRow(0);
    }
    bool unchanged() const { return test::ReadFile(path) == original; }
};

class CubeEditPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
        // A state folder of this run's own for the edit histories.
        static QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }

    void choosingByNumberFillsTheRecordsValues() {
        CubeEditWindow w;
        QVERIFY(!w.widget("frchange")->isVisible());
        w.choose(QStringLiteral("2"));
        QVERIFY(w.widget("frchange")->isVisible());
        QCOMPARE(w.fields(), (QStringList{"3.5", "0.5", "3.5", "3", "1", "3"}));
        QCOMPARE(w.panel().materialBox->currentIndex(), 2);
        // The same entries as the create panel's, codes and all, so look-alike names read apart.
        QCOMPARE(w.panel().materialBox->count(), w.materials()->count());
        for (int i = 0; i < w.materials()->count(); ++i)
            QCOMPARE(w.panel().materialBox->itemText(i), w.materials()->itemText(i));
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("east"));
        QVERIFY(w.panel().changeButton->isEnabled());
        QVERIFY(w.dialogs.messages.isEmpty());
        // Enter in the Record box chooses too.
        w.type("chg_record", QStringLiteral("0"));
        QTest::keyClick(w.box("chg_record"), Qt::Key_Return);
        QCOMPARE(w.fields(), (QStringList{"1.5", "0.5", "3.5", "3", "1", "3"}));
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("north"));
        // Escape closes it as the panel on top, and the cube panel takes its place when asked for.
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(!w.widget("frchange")->isVisible());
        w.choose(QStringLiteral("0"));
        w.action("kubp")->trigger();
        QVERIFY(!w.widget("frchange")->isVisible());
        QVERIFY(w.widget("frkub")->isVisible());
    }

    void aChangeWritesWhatTheSessionWritesAndUndoTakesItBack() {
        CubeEditWindow w;
        const std::string copy = CopyOf(w.path);
        w.choose(QStringLiteral("1"));
        // A decimal comma reads as the cube panel reads it.
        for (auto [name, text] : {std::pair{"chg_x", "5,5"},
                                  {"chg_y", "1"},
                                  {"chg_z", "5"},
                                  {"chg_l", "4"},
                                  {"chg_h", "2"},
                                  {"chg_b", "14"}})
            w.type(name, QString::fromLatin1(text));
        w.panel().materialBox->setCurrentIndex(7);
        w.click("chg_apply");
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));

        EditSession session;
        session.open(copy);
        CubeInput shape;
        shape.x = 5.5, shape.y = 1, shape.z = 5, shape.l = 4, shape.h = 2, shape.b = 14, shape.material = 7;
        session.changeCube(1, shape);
        const auto changed = test::ReadFile(w.path);
        QVERIFY(changed != w.original);
        QVERIFY(changed == test::ReadFile(copy));
        QCOMPARE(w.labelText("statusMessage"), QStringLiteral("Cube record 1 (\"south\") changed in tree.klz: it lies "
                                                              "in 2 cells, taken out of 0 cells and entered into 1 "
                                                              "cell."));
        QCOMPARE(w.fields(), (QStringList{"5.5", "1", "5", "4", "2", "14"}));

        QCOMPARE(w.action("undo")->text(), QStringLiteral("&Undo Change Cube record 1"));
        QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.unchanged());
        // The panel follows the record back to its old values.
        QCOMPARE(w.fields(), (QStringList{"2.5", "0.5", "3.5", "3", "1", "3"}));
        QCOMPARE(w.panel().materialBox->currentIndex(), 1);
        QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(test::ReadFile(w.path) == changed);
    }

    void choosingFromTheCubeListFillsThePanel() {
        CubeEditWindow w;
        w.selectSouthInTheCubeList();
        w.action("cubeResultChange")->trigger();
        QVERIFY(w.widget("frchange")->isVisible());
        QCOMPARE(w.box("chg_record")->text(), QStringLiteral("1"));
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("south"));
        // Edit > Change cube chooses the selected entry as well.
        w.panel().clearRecord();
        w.action("changecube")->trigger();
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("south"));
    }

    void aRemovalIsConfirmedWritesWhatTheSessionWritesAndIsUndone() {
        CubeEditWindow w;
        const std::string copy = CopyOf(w.path);
        w.selectSouthInTheCubeList();
        w.dialogs.confirmAnswer = false;
        w.action("cubeResultRemove")->trigger();
        QCOMPARE(w.dialogs.questions.size(), 1);
        QCOMPARE(w.dialogs.questions.front(),
                 QStringLiteral("Remove Cube record 1 (\"south\", centre X 2.5, Y 0.5, Z 3.5) from tree.klz? It is "
                                "taken out of every cell that lists it and its record is blanked; its name stays. "
                                "Edit > Undo brings it back."));
        QVERIFY(w.unchanged());
        QCOMPARE(w.labelText("statusMessage"), QStringLiteral("Cube record 1 was not removed."));

        w.dialogs.confirmAnswer = true;
        w.selectSouthInTheCubeList();
        w.action("cubeResultRemove")->trigger();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        EditSession session;
        session.open(copy);
        session.removeCube(1);
        const auto removed = test::ReadFile(w.path);
        QVERIFY(removed != w.original);
        QVERIFY(removed == test::ReadFile(copy));
        QVERIFY(w.labelText("statusMessage").endsWith(QStringLiteral("removed from tree.klz: taken out of 1 cell.")));
        QCOMPARE(w.list("kk81")->count(), 0);

        QCOMPARE(w.action("undo")->text(), QStringLiteral("&Undo Remove Cube record 1"));
        w.action("undo")->trigger();
        QVERIFY(w.unchanged());
    }

    void theRemoveButtonRemovesTheChosenRecordAndEmptiesThePanel() {
        CubeEditWindow w;
        w.choose(QStringLiteral("2"));
        w.click("chg_remove");
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.questions.front().startsWith(QStringLiteral("Remove Cube record 2 (\"east\"")));
        QVERIFY(!w.unchanged());
        QVERIFY(!w.panel().chosen());
        QCOMPARE(w.box("chg_record")->text(), QStringLiteral("2"));
        QVERIFY(!w.panel().changeButton->isEnabled());
        // A blank record cannot be chosen again; Undo brings it back.
        const auto removed = test::ReadFile(w.path);
        w.click("chg_choose");
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.messages.front().startsWith(QStringLiteral("Cube record 2 is blank")));
        QVERIFY(test::ReadFile(w.path) == removed);
        w.action("undo")->trigger();
        QVERIFY(w.unchanged());
        w.click("chg_choose");
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("east"));
    }

    void ctrlZAfterAnEditInThePanelUndoesTheEdit() {
        CubeEditWindow w;
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.choose(QStringLiteral("2"));
        w.box("chg_l")->setFocus();
        w.type("chg_l", QStringLiteral("9"));
        QVERIFY(w.box("chg_l")->hasFocus());
        // As Alt+G does, the button runs without taking the focus from the box,
        // which takes Ctrl+Z for its own text.
        w.panel().changeButton->click();
        QVERIFY(!w.unchanged());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.unchanged());

        w.box("chg_x")->setFocus();
        w.panel().removeButton->click();
        QVERIFY(!w.unchanged());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.unchanged());
        QVERIFY(w.box("chg_x")->text().isEmpty());
    }

    void aClickOnACubesOutlineInTheMapChoosesIt() {
        CubeEditWindow w;
        w.action("gridmap")->trigger();
        ui::GridMapWindow* map = w.window.gridMap();
        QVERIFY(map);
        map->resize(700, 500);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        // The right edge of cube 2 (east), between its top and bottom; cube 1's edge lies one unit to the left.
        QVERIFY(map->view()->outlined(2));
        const QPoint edge = map->view()->worldToScreen(5, 3.5).toPoint() + QPoint(1, 0);
        QTest::mouseClick(map->view(), Qt::LeftButton, {}, edge);
        QVERIFY(w.widget("frchange")->isVisible());
        QCOMPARE(w.box("chg_record")->text(), QStringLiteral("2"));
        QCOMPARE(w.labelText("chg_name"), QStringLiteral("east"));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("x");
        QTest::addColumn<int>("material");
        QTest::addColumn<QString>("told");
        // The record is chosen as "1" first; "record" is then typed over it.
        QTest::newRow("another record typed, not chosen")
            << "2"
            << "1" << 3 << "The Record box says \"2\", but the boxes below hold Cube record 1";
        QTest::newRow("not a number") << "1"
                                      << "abc" << 3 << "The X box does not hold a number: \"abc\".";
        QTest::newRow("empty") << "1"
                               << "" << 3 << "The X box is empty.";
        QTest::newRow("no material") << "1"
                                     << "1" << -1 << "Pick a material from the Property list.";
        QTest::newRow("beyond the float range") << "1"
                                                << "1e39" << 3 << "Cube record 1 was not changed; ";
    }
    void refusalsWriteNothing() {
        QFETCH(QString, record);
        QFETCH(QString, x);
        QFETCH(int, material);
        QFETCH(QString, told);
        CubeEditWindow w;
        w.choose(QStringLiteral("1"));
        w.type("chg_record", record);
        w.type("chg_x", x);
        w.panel().materialBox->setCurrentIndex(material);
        w.click("chg_apply");
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.front().startsWith(told), qPrintable(w.dialogs.messages.front()));
        QVERIFY(w.unchanged());
        QVERIFY(!w.action("undo")->isEnabled());
    }

    void aBadRecordNumberIsRefused_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("told");
        QTest::newRow("past the last") << "3"
                                       << "There is no Cube record 3 in tree.klz: its Cube records are numbered 0 to "
                                          "2. Nothing was changed.";
        QTest::newRow("negative") << "-1"
                                  << "The Record box does not hold a record number: \"-1\".";
        QTest::newRow("signed") << "+1"
                                << "The Record box does not hold a record number: \"+1\".";
        QTest::newRow("beyond 32 bits") << "4294967297"
                                        << "The Record box does not hold a record number: \"4294967297\".";
        QTest::newRow("empty") << ""
                               << "Type the number of a Cube record, from 0, into the Record box.";
    }
    void aBadRecordNumberIsRefused() {
        QFETCH(QString, record);
        QFETCH(QString, told);
        CubeEditWindow w;
        w.choose(record);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.front().startsWith(told), qPrintable(w.dialogs.messages.front()));
        QVERIFY(!w.panel().chosen());
        // Nothing chosen: neither button writes.
        w.click("chg_apply");
        w.action("removecube")->trigger();
        QVERIFY(w.unchanged());
        QVERIFY(!w.action("undo")->isEnabled());
    }

    void aFailedWriteLeavesTheFileAsItWas() {
        CubeEditWindow w;
        w.choose(QStringLiteral("1"));
        w.type("chg_l", QStringLiteral("9"));
        w.fs.failWrites = true;
        w.click("chg_apply");
        w.click("chg_remove");
        QCOMPARE(w.dialogs.messages.size(), 2);
        QVERIFY2(w.dialogs.messages.front().startsWith(QStringLiteral("Cube record 1 was not changed")),
                 qPrintable(w.dialogs.messages.front()));
        QVERIFY(w.unchanged());
        w.fs.failWrites = false;
        QVERIFY(!w.action("undo")->isEnabled());
    }
};

} // namespace

QTEST_MAIN(CubeEditPanelTest)
#include "CubeEditPanelTest.moc"
