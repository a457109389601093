// The window's start state, which command shows or hides which panel,
// opening files, and the file information panel.
#include <QHash>
#include <QLocale>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/MaterialTable.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

using layout::CollisionKind;

// Builds one cell reference to record `offset` of the kind given by `code`; the two arguments go
// to layout::EncodeReference in the opposite order from how they are taken here.
std::uint32_t Ref(std::uint8_t code, std::uint32_t offset) { return layout::EncodeReference(offset, code); }

// A 2 x 2 grid with one record of every kind, all named in cell 1.
test::FileSpec EveryKindInCellOne() {
    test::FileSpec fixture;
    fixture.names = {"first", "second", "last"};
    fixture.counts = {1, 1, 1, 1, 1, 1};
    // Six references, each to record 0 of a different code, so every one of the six counts of 1
    // above is used exactly once.
    fixture.cells = {{Ref(0x00, 0), Ref(0x80, 0), Ref(0x81, 0), Ref(0x82, 0), Ref(0x83, 0), Ref(0x84, 0)}};
    return fixture;
}

// Serialises the spec and writes it to a temporary file, returning the path; the code-page test
// relies on two calls giving two distinct paths for the same bytes.
std::string WriteFile(const test::FileSpec& fixture) { return test::WriteTempFile(test::BuildFile(fixture)); }

// The four panels the tests follow, in the order VisiblePanels reports them: about (shown by
// "avt"), find ("poiskk"), cube ("kubp") and file information ("fileinfo"), as the
// showsAndHidesPanels rows trace.
const QStringList kPanels{QStringLiteral("pro"), QStringLiteral("Frame6"), QStringLiteral("frkub"),
                          QStringLiteral("Frame01")};

// The result follows kPanels order, not the order in which the panels were shown, so callers that
// compare it with an expectation sort both lists first.
QStringList VisiblePanels(const WindowHarness& h) {
    QStringList visible;
    for (const QString& name : kPanels)
        if (h.widget(name.toLatin1().constData())->isVisible()) visible << name;
    return visible;
}

// Runs one menu command or close image by its name.
void Run(WindowHarness& h, const QString& command) {
    // Close buttons are widgets whose names start with "Image" and are clicked; "open" triggers
    // the "tree" action, which runs the file dialog again; any other name is a menu action's
    // object name.
    const QByteArray name = command.toLatin1();
    if (command.startsWith(QStringLiteral("Image"))) h.click(name.constData());
    else if (command == QStringLiteral("open")) h.action("tree")->trigger();
    else h.action(name.constData())->trigger();
}

bool FindPanelIsEmpty(const WindowHarness& h) {
    // One list per result kind; a reset must empty all six and put "0" back in both coordinate
    // boxes, so a blank box counts as not reset.
    for (const char* name : {"kkx", "kk80", "kk81", "kk82", "kk83", "kk84"})
        if (h.list(name)->count() != 0) return false;
    return h.box("xxxx")->text() == QStringLiteral("0") && h.box("zzzz")->text() == QStringLiteral("0");
}

// True when the widget drawn at the centre of `panel` belongs to it.
bool IsOnTop(const WindowHarness& h, const char* panel) {
    QWidget* widget = h.widget(panel);
    // The centre is mapped into window coordinates because childAt takes a point in the window's
    // own coordinates.
    const QPoint centre = widget->mapTo(&h.window, widget->rect().center());
    QWidget* top = h.window.childAt(centre);
    // childAt returns the deepest visible widget at the point, which may be a child of the panel;
    // a sibling panel drawn over it, or no widget at all, makes this false.
    return top && (top == widget || widget->isAncestorOf(top));
}

} // namespace

// Each private slot is one test run by QTEST_MAIN, and each `_data` slot feeds rows to the slot of
// the same name; every test builds its own WindowHarness, so only the environment, the default
// QLocale and QSettings carry over, and the tests that change them set them back.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Runs once before every test: it pins the environment and the default locale so that the
        // decimal separator and the code page used for names do not depend on the machine running
        // the tests.
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
    }

    // Two entries of one menu with the same Alt key make the key ambiguous:
    // Qt then only cycles between them instead of running the command.
    void everyMenuHasDistinctAccessKeys() {
        WindowHarness h;
        // Returns the lower-cased character after the first single '&', so "&S" and "&s" clash.
        // "&&" is a literal ampersand and is skipped: in "Save &&Exit &X" the first '&' is
        // followed by '&', i moves past both, and the result is 'x'. A text with no key, or with
        // '&' as its last character, gives a null QChar.
        const auto accessKey = [](const QString& text) -> QChar {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '&') continue;
                if (text[i + 1] != '&') return text[i + 1].toLower();
                ++i;
            }
            return {};
        };
        // Remembers the first action text for each key, so a failure names both entries; actions
        // without a key, separators among them, are skipped. A failing QVERIFY2 only returns from
        // this lambda.
        const auto distinct = [&](const QList<QAction*>& actions, const QString& where) {
            QHash<QChar, QString> seen;
            for (QAction* action : actions) {
                const QChar key = accessKey(action->text());
                if (key.isNull()) continue;
                QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("%1: \"%2\" and \"%3\" share Alt+%4")
                                                             .arg(where, seen.value(key), action->text(), key)));
                seen.insert(key, action->text());
            }
        };
        // The menu bar's own entries are checked as one group, and each drop-down menu as another,
        // because a key only has to be unique within the menu where it is pressed.
        distinct(h.window.menuBar()->actions(), QStringLiteral("menu bar"));
        for (QAction* top : h.window.menuBar()->actions())
            if (QMenu* menu = top->menu()) distinct(menu->actions(), top->text());
    }

    void startsWithNoFileAndEveryPanelHidden() {
        WindowHarness h;
        QCOMPARE(h.window.windowTitle(), QStringLiteral("Velkar - lite 1.0 - english version"));
        QCOMPARE(h.window.objectName(), QStringLiteral("Form1"));
        // The window opens at its own default size, and the client area has a fixed width of 625.
        QCOMPARE(h.window.size(), h.window.defaultSize());
        QCOMPARE(h.widget("client")->width(), 625);
        QVERIFY(h.menu("opentree")->menuAction()->isEnabled());
        // The menus and the file information command that need a file stay disabled until one is
        // opened; "opentree" and the about command work without a file.
        QVERIFY(!h.menu("f")->menuAction()->isEnabled());
        QVERIFY(!h.menu("newf")->menuAction()->isEnabled());
        QVERIFY(!h.action("fileinfo")->isEnabled());
        QVERIFY(h.action("avt")->isEnabled());
        QCOMPARE(VisiblePanels(h), QStringList());
        QCOMPARE(h.objectNames(), QStringList());
        QCOMPARE(h.labelText("LabelP"), QString());
        QCOMPARE(h.labelText("Label72"), QStringLiteral("September, 2006 y."));
        QVERIFY(!h.labelText("Label70").isEmpty());
        QVERIFY(!h.labelText("Label71").isEmpty());
        // No collision file is loaded and no object names are listed before the first open.
        QCOMPARE(h.window.collisionFile(), nullptr);
    }

    void offersTheMaterialsInOrderWithNonePicked() {
        WindowHarness h;
        QComboBox* materials = h.materials();
        // There are 46 materials, with none picked: index -1 reads back as empty text.
        QCOMPARE(materials->count(), 46);
        QCOMPARE(materials->currentIndex(), -1);
        QCOMPARE(materials->currentText(), QString());
        // Each entry is the material's code and name, so that names that repeat read apart.
        QCOMPARE(materials->itemText(0), QStringLiteral("0 Empty"));
        QCOMPARE(materials->itemText(3), QStringLiteral("3 Sidewalk"));
        // The trailing blank in the name is kept in the entry, as it stands in the name table.
        QCOMPARE(materials->itemText(4), QStringLiteral("4 Concrete "));
        QCOMPARE(materials->itemText(12), QStringLiteral("12 Empty"));
        QCOMPARE(materials->itemText(17), QStringLiteral("17 Marble\\stone\\tile"));
        QCOMPARE(materials->itemText(45), QStringLiteral("45 Country road?"));
        // Names repeat (8 times "Empty", 2 times "Sidewalk"), which is why each entry carries its
        // code; the set check below proves every entry is still unique.
        QCOMPARE(ui::SurfaceMaterialNames().count(QStringLiteral("Empty")), 8);
        QCOMPARE(ui::SurfaceMaterialNames().count(QStringLiteral("Sidewalk")), 2);
        QStringList entries;
        for (int i = 0; i < materials->count(); ++i) entries << materials->itemText(i);
        QCOMPARE(entries, ui::SurfaceMaterialEntries());
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), entries.size());
        // An entry's index is its material code: entry n ends with a blank and name n, so code 12
        // is "12 Empty".
        for (int code = 0; code < entries.size(); ++code)
            QVERIFY(entries[code].endsWith(u' ' + ui::SurfaceMaterialNames()[code]));
    }

    void showsAndHidesPanels_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("visible");
        // Each row runs its commands in order on a window with a file open, then expects exactly
        // these panels to be visible. About and find exclude each other, the cube stays beside
        // either one, file information hides about and find but keeps the cube, and Image2,
        // Image3, Image4 and Image6 close file information, about, find and the cube.
        auto row = [](const char* name, QStringList commands, QStringList visible) {
            QTest::newRow(name) << commands << visible;
        };
        row("about", {"avt"}, {"pro"});
        row("find hides about", {"avt", "poiskk"}, {"Frame6"});
        row("about hides find", {"poiskk", "avt"}, {"pro"});
        row("cube beside find", {"poiskk", "kubp"}, {"Frame6", "frkub"});
        row("about keeps the cube", {"kubp", "avt"}, {"pro", "frkub"});
        row("find keeps the cube", {"kubp", "poiskk"}, {"Frame6", "frkub"});
        row("file information hides about", {"avt", "fileinfo"}, {"Frame01"});
        row("file information hides find, keeps the cube", {"kubp", "poiskk", "fileinfo"}, {"frkub", "Frame01"});
        row("about hides file information", {"fileinfo", "avt"}, {"pro"});
        row("find hides file information", {"fileinfo", "poiskk"}, {"Frame6"});
        row("close about", {"avt", "Image3"}, {});
        row("close find", {"poiskk", "Image4"}, {});
        row("close cube", {"kubp", "Image6"}, {});
        row("close file information", {"fileinfo", "Image2"}, {});
        row("closing about changes nothing else", {"kubp", "avt", "Image3"}, {"frkub"});
        row("find twice stays shown", {"poiskk", "poiskk"}, {"Frame6"});
        // Opening a file again leaves the panels as they were.
        row("an open keeps the panels", {"poiskk", "kubp", "open"}, {"Frame6", "frkub"});
    }

    void showsAndHidesPanels() {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, visible);
        WindowHarness h;
        // A file is opened first, because some commands are disabled until one is loaded.
        h.open(WriteFile(EveryKindInCellOne()));
        for (const QString& command : commands) Run(h, command);
        QStringList shown = VisiblePanels(h);
        shown.sort();
        visible.sort();
        QCOMPARE(shown, visible);
        // None of the commands may raise a message box.
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    void emptiesTheFindPanel_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("findShown");
        // Each row starts from a find panel that holds results and a typed but unsearched X;
        // `findShown` is false only for file information, which hides the find panel.
        QTest::newRow("find again while shown") << QStringList{"poiskk"} << true;
        QTest::newRow("about, then find") << QStringList{"avt", "poiskk"} << true;
        QTest::newRow("close, then find") << QStringList{"Image4", "poiskk"} << true;
        QTest::newRow("file information") << QStringList{"fileinfo"} << false;
        QTest::newRow("open") << QStringList{"open"} << true;
    }

    void emptiesTheFindPanel() {
        QFETCH(QStringList, commands);
        QFETCH(bool, findShown);
        WindowHarness h;
        h.open(WriteFile(EveryKindInCellOne()));
        h.action("poiskk")->trigger();
        // A search at 5, 5 puts one row in kk84, so the later reset has something to clear.
        h.type("xxxx", QStringLiteral("5"));
        h.type("zzzz", QStringLiteral("5"));
        h.click("Command1");
        QCOMPARE(h.list("kk84")->count(), 1);
        // A new X is typed but not searched, so the reset must clear the inputs as well as the
        // results.
        h.type("xxxx", QStringLiteral("7"));
        for (const QString& command : commands) Run(h, command);
        QCOMPARE(h.widget("Frame6")->isVisible(), findShown);
        QVERIFY(FindPanelIsEmpty(h));
        // The remembered search cell is forgotten too, not only what the panel shows.
        QCOMPARE(h.window.lastSearchCell(), std::nullopt);
    }

    void simpleCubeResetsTheInputsButKeepsTheMaterial() {
        WindowHarness h;
        h.open(WriteFile(EveryKindInCellOne()));
        // The cube panel is reopened two ways: once by running its command while it is shown, and
        // once by closing it with Image6 and then running the command.
        for (const QStringList& reopen : {QStringList{"kubp"}, QStringList{"Image6", "kubp"}}) {
            h.action("kubp")->trigger();
            for (const char* name : {"kub_x", "kub_y", "kub_z", "kub_l", "kub_h", "kub_b"}) h.type(name, "2.5");
            h.type("imyat", QStringLiteral("crate"));
            h.materials()->setCurrentIndex(12);
            // Showing about and then find in between must leave the cube's inputs as typed.
            h.action("avt")->trigger();
            h.action("poiskk")->trigger();
            QCOMPARE(h.box("kub_l")->text(), QStringLiteral("2.5")); // other panels leave the inputs alone
            for (const QString& command : reopen) Run(h, command);
            for (const char* name : {"kub_x", "kub_y", "kub_z", "kub_l", "kub_h", "kub_b"})
                QCOMPARE(h.box(name)->text(), QStringLiteral("0"));
            QCOMPARE(h.box("imyat")->text(), QString());
            QCOMPARE(h.materials()->currentIndex(), 12);
        }
    }

    void stacksTheCubeOverTheFindPanelAndFileInformationOverAll() {
        WindowHarness h;
        h.open(WriteFile(EveryKindInCellOne()));
        // Find, then cube: the cube panel is drawn over the find panel; about and file information
        // shown later are drawn over both.
        h.action("poiskk")->trigger();
        h.action("kubp")->trigger();
        QVERIFY(IsOnTop(h, "frkub"));
        h.action("avt")->trigger();
        QVERIFY(IsOnTop(h, "pro"));
        h.action("fileinfo")->trigger();
        QVERIFY(IsOnTop(h, "Frame01"));
        // Shown inside the client area, where the user can see it.
        QWidget* info = h.widget("Frame01");
        // The panel's geometry is in its parent's coordinates, compared here with the central
        // widget's own rectangle.
        QVERIFY(h.window.centralWidget()->rect().contains(info->geometry()));
    }

    void opensAFileAndShowsItsNames() {
        test::FileSpec fixture = EveryKindInCellOne();
        // Names that stop at an embedded NUL ("\0hidden" shows as "", "ab\0cd" as "ab"), a
        // duplicate, a name over 30 bytes and a byte that needs the code page.
        fixture.names = {"first",  std::string("\0hidden", 7), "twin",
                         "twin",   std::string("ab\0cd", 5),   "a name well over thirty bytes long, cut",
                         "caf\xE9"};
        const std::string path = WriteFile(fixture);
        WindowHarness h;
        QSignalSpy changed(&h.window, &ui::MainWindow::fileChanged);
        h.open(path);
        QCOMPARE(h.dialogs.asked, 1);
        QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join('\n')));
        QCOMPARE(h.labelText("LabelP"), QString::fromStdString(path));
        // The long name is cut to its first 30 bytes, including the trailing blank, and both
        // "twin" entries are kept.
        QCOMPARE(h.objectNames(), (QStringList{"first", "", "twin", "twin", "ab", "a name well over thirty bytes ",
                                               QStringLiteral("café")}));
        // After an open the last object is selected: index 6 of seven names here, 1 of two in
        // aSecondFileReplacesTheFirst, and -1 when there are none.
        QCOMPARE(h.selectedObject(), 6);
        QVERIFY(h.menu("f")->menuAction()->isEnabled());
        QVERIFY(h.menu("newf")->menuAction()->isEnabled());
        QVERIFY(h.action("fileinfo")->isEnabled());
        // One open emits fileChanged exactly once and asks the file dialog once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(h.window.collisionFile());
        QCOMPARE(h.window.collisionFile()->FilePath, path);
    }

    void showsNamesThroughTheUsersCodePage() {
        // LC_ALL is set before the harness exists, so the window starts under the Russian
        // environment; the inner scope destroys it before LC_ALL is put back for the other tests.
        qputenv("LC_ALL", "ru_RU.UTF-8");
        {
            test::FileSpec fixture = EveryKindInCellOne();
            fixture.names = {"\xC4\xEE\xEC"}; // "Дом" in windows-1251
            WindowHarness h;
            h.open(WriteFile(fixture));
            QCOMPARE(h.objectNames(), QStringList{QStringLiteral("Дом")});
        }
        qputenv("LC_ALL", "C.UTF-8");
    }

    // Under C.UTF-8, whose own page is windows-1252, as most desktops run. A
    // page chosen by hand belongs to its file: other files open with Automatic,
    // and the chosen file opens in its page again, in a later run too.
    void remembersAHandChosenCodePageForItsFileAlone() {
        test::TestSettings testSettings;
        // Clears every remembered code page, so the first open here is guessed automatically.
        QSettings().clear();
        test::FileSpec fixture = EveryKindInCellOne();
        fixture.names = {"\xF1\xF2\xE5\xED\xE0_3", "wall"}; // "стена_3" in windows-1251
        const std::string chosen = WriteFile(fixture);
        // Same bytes under a second path: a page chosen for `chosen` must not follow the content
        // to `other`.
        const std::string other = WriteFile(fixture);
        {
            WindowHarness h;
            QCOMPARE(h.labelText("codePageLabel"), QString());
            // The code-page menu is disabled until a file is open.
            QVERIFY(!h.menu("codepage")->isEnabled()); // no file for a page to belong to
            h.open(chosen);
            QVERIFY(h.menu("codepage")->isEnabled());
            QCOMPARE(h.objectNames(), (QStringList{QStringLiteral("стена_3"), QStringLiteral("wall")}));
            QCOMPARE(h.labelText("codePageLabel"),
                     QStringLiteral("Code page windows-1251 (automatic: Cyrillic names)"));
            QCOMPARE(h.labelText("LabelP"), QString::fromStdString(chosen));
            QVERIFY(h.action("codepage-auto")->isChecked());
            // The page's menu text carries its Alt key on the last digit.
            QCOMPARE(h.action("codepage-windows-1251")->text(), QStringLiteral("windows-125&1 (Cyrillic)"));
            // Choosing a page decodes the names again at once, without reopening; the selection
            // stays on index 1, the last object.
            h.action("codepage-windows-1252")->trigger();
            QCOMPARE(h.objectNames(), (QStringList{QStringLiteral("ñòåíà_3"), QStringLiteral("wall")}));
            QCOMPARE(h.labelText("codePageLabel"),
                     QStringLiteral("Code page windows-1252 (chosen in File > Code page)"));
            QCOMPARE(h.selectedObject(), 1);
            // `other` opens with Automatic, and reopening `chosen` brings its page back.
            h.open(other);
            QVERIFY(h.action("codepage-auto")->isChecked());
            QCOMPARE(h.objectNames().front(), QStringLiteral("стена_3"));
            h.open(chosen);
            QVERIFY(h.action("codepage-windows-1252")->isChecked());
            QCOMPARE(h.objectNames().front(), QStringLiteral("ñòåíà_3"));
        }
        {
            // A fresh window standing for a later run: the choice made above must have been stored
            // and applied again on open.
            WindowHarness again(true);
            QVERIFY(again.action("codepage-auto")->isChecked());
            again.open(chosen);
            QVERIFY(again.action("codepage-windows-1252")->isChecked());
            QCOMPARE(again.objectNames().front(), QStringLiteral("ñòåíà_3"));
            // Choosing Automatic for the file drops the remembered page, so the last window below
            // opens it with Automatic.
            again.action("codepage-auto")->trigger();
            QCOMPARE(again.objectNames().front(), QStringLiteral("стена_3"));
        }
        WindowHarness last(true);
        last.open(chosen);
        QVERIFY(last.action("codepage-auto")->isChecked());
        QCOMPARE(last.objectNames().front(), QStringLiteral("стена_3"));
    }

    void opensAFileWithoutObjects() {
        test::FileSpec fixture = EveryKindInCellOne();
        // A file with no names still opens: the list is empty, nothing is selected, the total
        // reads 0 and the file menu is enabled.
        fixture.names.clear();
        WindowHarness h;
        h.open(WriteFile(fixture));
        QCOMPARE(h.objectNames(), QStringList());
        QCOMPARE(h.selectedObject(), -1);
        QCOMPARE(h.labelText("Label3"), QStringLiteral("Всего объектов: 0"));
        QVERIFY(h.menu("f")->menuAction()->isEnabled());
    }

    void aSecondFileReplacesTheFirst() {
        test::FileSpec second = EveryKindInCellOne();
        second.names = {"other", "names"};
        // The third count, 7, appears in Label03, as in fillsTheFileInformationPanel; with no
        // cells the file has no references.
        second.counts = {0, 0, 7, 0, 0, 0};
        second.cells.clear();
        const std::string path = WriteFile(second);
        WindowHarness h;
        h.open(WriteFile(EveryKindInCellOne()));
        h.open(path);
        // The second open replaces the first file's names, path, counts and loaded file instead of
        // adding to them.
        QCOMPARE(h.objectNames(), (QStringList{"other", "names"}));
        QCOMPARE(h.selectedObject(), 1);
        QCOMPARE(h.labelText("LabelP"), QString::fromStdString(path));
        QCOMPARE(h.labelText("Label03"), QStringLiteral("Кол-во объектов - Куб: 7"));
        QCOMPARE(h.window.collisionFile()->FilePath, path);
    }

    void aCancelledOpenChangesNothing() {
        WindowHarness h;
        h.open(WriteFile(EveryKindInCellOne()));
        const QStringList before = h.snapshot();
        // With no next path the dialog acts as cancelled; `asked` counts the dialog run by h.open
        // plus this one.
        h.dialogs.nextPath.reset();
        h.action("tree")->trigger();
        QCOMPARE(h.dialogs.asked, 2);
        // A cancelled dialog leaves the whole window as it was and shows no message.
        QCOMPARE(h.snapshot(), before);
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    void aFailedOpenChangesNothingAndSaysWhy_data() {
        QTest::addColumn<QByteArray>("problem");
        // Five ways to fail an open: a path that does not exist, the last 3 bytes cut off, a count
        // made negative, a directory, and a zero-byte file.
        for (const char* problem : {"missing", "truncated", "negative count", "a folder", "empty"})
            QTest::newRow(problem) << QByteArray(problem);
    }

    void aFailedOpenChangesNothingAndSaysWhy() {
        QFETCH(QByteArray, problem);
        auto bytes = test::BuildFile(EveryKindInCellOne());
        std::string path = test::WriteTempFile(bytes, "bad.klz");
        if (problem == "missing") path += ".gone";
        if (problem == "truncated") path = test::WriteTempFile({bytes.begin(), bytes.end() - 3}, "bad.klz");
        if (problem == "negative count") {
            // Four 0xFF bytes read as -1 in a signed 32-bit value whatever the byte order; the
            // location is the offset stored at byte 8 plus 64.
            std::uint8_t* count = bytes.data() + test::I32At(bytes, 8) + 64;
            std::memset(count, 0xFF, 4);
            path = test::WriteTempFile(bytes, "bad.klz");
        }
        // The directory that holds the temporary file, split off at the last '/'.
        if (problem == "a folder") path = path.substr(0, path.rfind('/'));
        if (problem == "empty") path = test::WriteTempFile({}, "bad.klz");
        std::string why;
        // The loader alone must reject the file; its message is kept so the window's message can
        // be checked to contain it.
        try {
            LoadCollisionFile(path);
        } catch (const std::exception& e) {
            why = e.what();
        }
        QVERIFY2(!why.empty(), "the bad file was accepted by the loader");

        // Each case runs twice: with no file loaded, and with a file loaded and search results
        // listed, which must both survive the failed open.
        for (bool fileOpenBefore : {false, true}) {
            WindowHarness h;
            if (fileOpenBefore) {
                h.open(WriteFile(EveryKindInCellOne()));
                h.action("poiskk")->trigger();
                h.click("Command1"); // results in the lists, which must survive
                QCOMPARE(h.list("kk81")->count(), 1);
            }
            const QStringList before = h.snapshot();
            const CollisionFile* current = h.window.collisionFile();
            const std::string currentPath = current ? current->FilePath : std::string();
            h.open(path);
            // The snapshot, the loaded file (or none) and its path stay as they were, and exactly
            // one message names the bad path and repeats the loader's reason.
            QCOMPARE(h.snapshot(), before);
            QCOMPARE(h.window.collisionFile() ? h.window.collisionFile()->FilePath : std::string(), currentPath);
            QCOMPARE(h.dialogs.messages.size(), 1);
            QVERIFY(h.dialogs.messages[0].contains(QString::fromStdString(path)));
            QVERIFY2(h.dialogs.messages[0].contains(QString::fromStdString(why)), qPrintable(h.dialogs.messages[0]));
        }
    }

    // Each caption of the file information panel ends before its box, whole:
    // a caption measured in another font than the one it is drawn in runs
    // under the box.
    void fileInformationCaptionsEndBeforeTheirBoxes() {
        WindowHarness h;
        // The window is shown so that the captions and boxes have their laid-out positions.
        h.window.show();
        const std::pair<const char*, const char*> rows[] = {{"Label74", "Text9"},  {"Label80", "Text10"},
                                                            {"Label82", "Text11"}, {"Label81", "Text12"},
                                                            {"Label83", "Text13"}, {"Label84", "Text14"},
                                                            {"Label85", "Text15"}, {"Label86", "Text16"},
                                                            {"Label87", "Text17"}};
        for (const auto& [captionName, boxName] : rows) {
            const auto* caption = h.window.findChild<QLabel*>(QString::fromLatin1(captionName));
            const auto* box = h.window.findChild<QLineEdit*>(QString::fromLatin1(boxName));
            QVERIFY2(caption && box, captionName);
            // Where the caption's text ends, measured with the label's own font; it must not reach
            // the box's left edge.
            const int textEnds = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
            QVERIFY2(textEnds <= box->x(), qPrintable(caption->text()));
            // The label must also be wide enough for its text, or the text would be clipped even
            // when it ends before the box.
            QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()),
                     qPrintable(caption->text()));
        }
    }

    void fillsTheFileInformationPanel() {
        test::FileSpec fixture = EveryKindInCellOne();
        // Counts 1 to 6 go to Label01 to Label06 in order; the grid and float fields feed the
        // boxes Text9 to Text17.
        fixture.counts = {1, 2, 3, 4, 5, 6};
        fixture.cells.clear();
        fixture.cellsX = 3;
        fixture.cellsZ = 2;
        fixture.clipMinX = -12.5f;
        fixture.clipMinZ = 0.1f;
        fixture.clipMaxX = 1234567.0f;
        fixture.clipMaxZ = 12345678.0f;
        fixture.stepX = 1.0f / 3.0f;
        fixture.stepZ = 1000.0f;
        fixture.sizeLimit = 1.5f;
        WindowHarness h;
        // Before a file is opened the captions end at the colon, with no number.
        QCOMPARE(h.labelText("Label3"), QStringLiteral("Всего объектов:"));
        QCOMPARE(h.labelText("Label06"), QStringLiteral("Кол-во объектов Цилиндр:"));
        h.open(WriteFile(fixture));
        // The total is the number of names (3 here), not the sum of the counts (21).
        QCOMPARE(h.labelText("Label3"), QStringLiteral("Всего объектов: 3"));
        QCOMPARE(h.labelText("Label01"), QStringLiteral("Кол-во объектов из scene.4ds: 1"));
        QCOMPARE(h.labelText("Label02"), QStringLiteral("Кол-во объектов - Ротационный куб: 2"));
        QCOMPARE(h.labelText("Label03"), QStringLiteral("Кол-во объектов - Куб: 3"));
        QCOMPARE(h.labelText("Label04"), QStringLiteral("Кол-во объектов - Сфера: 4"));
        QCOMPARE(h.labelText("Label05"), QStringLiteral("Кол-во объектов - Двусторонняя плоскость: 5"));
        QCOMPARE(h.labelText("Label06"), QStringLiteral("Кол-во объектов - Цилиндр: 6"));
        // In box order Text9 to Text17: cells X and Z, steps X and Z, clip min X and Z, clip max X
        // and Z, size limit. Floats show up to 7 significant digits, so 1/3 is "0.3333333" while
        // 12345678 needs 8 and turns into "1.234568e+07".
        const QStringList expected{"3", "2", "0.3333333", "1000", "-12.5", "0.1", "1234567", "1.234568e+07", "1.5"};
        for (int i = 0; i < expected.size(); ++i) {
            const QByteArray name = "Text" + QByteArray::number(9 + i);
            QCOMPARE(h.box(name.constData())->text(), expected[i]);
        }
        // The user's locale decides the separator; digits are never grouped.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The same file is opened under a German locale, and the default goes back to C right
        // after.
        h.open(WriteFile(fixture));
        QLocale::setDefault(QLocale::c());
        // Only the size-limit box, which is written back to the file, keeps a full stop in every
        // locale; the others use the locale's comma and no grouping.
        QCOMPARE(h.box("Text17")->text(), QStringLiteral("1.5")); // the saved box reads back in any locale
        QCOMPARE(h.box("Text11")->text(), QStringLiteral("0,3333333"));
        QCOMPARE(h.box("Text15")->text(), QStringLiteral("1234567"));
    }

    void savesTheSizeLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("shown"); // in the box afterwards: what was written, as the box shows it
        // Each row: the typed text, the four bytes expected in the file, and the box text after
        // saving.
        QTest::newRow("1.5") << QStringLiteral("1.5") << quint32(0x3FC00000) << "1.5";
        // Blanks inside the number are dropped, a comma ends it ("12,5" is 12), letters alone give
        // 0, a value beyond float range gives infinity, and "&H" reads the rest as hexadecimal
        // ("&H10" is 16).
        QTest::newRow("blank inside") << QStringLiteral("1 000") << std::bit_cast<quint32>(1000.0f) << "1000.0";
        QTest::newRow("comma ends the number") << QStringLiteral("12,5") << std::bit_cast<quint32>(12.0f) << "12.0";
        QTest::newRow("letters only") << QStringLiteral("abc") << quint32(0) << "0.0";
        QTest::newRow("beyond float") << QStringLiteral("1E39") << quint32(0x7F800000) << "1.0e39";
        QTest::newRow("hexadecimal") << QStringLiteral("&H10") << std::bit_cast<quint32>(16.0f) << "16.0";
    }

    void savesTheSizeLimit() {
        QFETCH(QString, text);
        QFETCH(quint32, bits);
        QFETCH(QString, shown);
        const std::string path = WriteFile(EveryKindInCellOne());
        // The file's bytes before the save, so that only the size limit may differ afterwards.
        const auto before = test::ReadFile(path);
        WindowHarness h;
        h.open(path);
        // The spy is created after the open, so it counts only the save.
        QSignalSpy changed(&h.window, &ui::MainWindow::fileChanged);
        h.action("fileinfo")->trigger();
        h.type("Text17", text);
        h.click("Command24");
        QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join('\n')));
        auto expected = before;
        // The size limit's place is the offset stored at byte 8 plus 32; its four bytes are
        // written lowest byte first.
        const std::size_t at = static_cast<std::size_t>(test::I32At(before, 8)) + 32;
        for (int b = 0; b < 4; ++b) expected[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        // The whole file is compared, so a write that touches any other byte fails.
        QVERIFY(test::ReadFile(path) == expected);
        // The in-memory value is compared bit for bit, so infinity and zero rows are checked
        // exactly.
        QCOMPARE(std::bit_cast<quint32>(h.window.collisionFile()->SizeLimit), bits);
        QCOMPARE(h.box("Text17")->text(), shown);
        QVERIFY(h.dialogs.questions.isEmpty()); // under a full-stop locale a comma raises no question
        QCOMPARE(changed.count(), 1);
    }

    // Where the window writes numbers with a decimal comma, a typed comma
    // would pass for one: the window asks before it writes what the text reads as.
    void asksBeforeACommaEndsTheSizeLimit_data() {
        // Run under a German locale, where the window writes a decimal comma. A comma asks first:
        // yes writes the part before it, no writes nothing; "7.5" asks nothing and keeps the
        // fraction, and a lone "," reads as 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("written");  // empty: nothing written
        QTest::newRow("comma, yes") << "7,5" << true << "7,5 reads as 7: a comma ends the number. Write 7?"
                                    << "7.0";
        QTest::newRow("comma, no") << "7,5" << false << "7,5 reads as 7: a comma ends the number. Write 7?"
                                   << "";
        QTest::newRow("full stop") << "7.5" << false << ""
                                   << "7.5";
        QTest::newRow("comma alone") << "," << true << ", reads as 0: a comma ends the number. Write 0?"
                                     << "0.0";
    }

    void asksBeforeACommaEndsTheSizeLimit() {
        QFETCH(QString, text);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(QString, written);
        // The locale is set before the harness is built and reset only after the save, so the
        // window both shows and saves under it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const std::string path = WriteFile(EveryKindInCellOne());
        const auto before = test::ReadFile(path);
        WindowHarness h;
        h.open(path);
        h.action("fileinfo")->trigger();
        h.type("Text17", text);
        h.dialogs.confirmAnswer = answer;
        h.click("Command24");
        QLocale::setDefault(QLocale::c());
        QCOMPARE(h.dialogs.questions, question.isEmpty() ? QStringList() : QStringList{question});
        QVERIFY(h.dialogs.messages.isEmpty());
        // When nothing is written the file is byte for byte unchanged and the box keeps the typed
        // text.
        if (written.isEmpty()) {
            QVERIFY(test::ReadFile(path) == before);
            QCOMPARE(h.box("Text17")->text(), text);
            return;
        }
        QCOMPARE(h.window.collisionFile()->SizeLimit, written.toFloat());
        QCOMPARE(h.box("Text17")->text(), written);
    }

    void anUntouchedSaveKeepsTheSizeLimitsBytes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("shown");
        // Each value is put straight into the file; saving it untouched must give back the same
        // bytes, so the box shows enough digits to read back exactly. Infinities show as ±1.0e39,
        // which read back beyond float range as infinity; NaN cannot be written.
        const std::pair<quint32, const char*> values[] = {
            {std::bit_cast<quint32>(12.5f), "12.5"},
            {0x3EAAAAAB, "0.33333334"}, // 7 digits would read back as 0x3EAAAAAA
            {std::bit_cast<quint32>(1e-7f), "1.0e-7"},
            {0x7F7FFFFF, "3.4028235e38"},
            {0x7F800000, "1.0e39"},
            {0xFF800000, "-1.0e39"},
            {0x7FC00000, "NaN"},
            {std::bit_cast<quint32>(16777216.0f), "16777216.0"}, // 16777217 as a float
        };
        // Every value under three locales, in 24 rows named by locale and shown text, e.g. "de_DE
        // 12.5".
        for (const char* locale : {"C", "ru_RU", "de_DE"})
            for (const auto& [bits, shown] : values)
                QTest::addRow("%s %s", locale, shown)
                    << QString::fromLatin1(locale) << bits << QString::fromLatin1(shown);
    }

    void anUntouchedSaveKeepsTheSizeLimitsBytes() {
        QFETCH(QString, locale);
        QFETCH(quint32, bits);
        QFETCH(QString, shown);
        // QLocale falls back to C for a name it does not know, so a missing locale skips the row
        // instead of testing C twice.
        if (locale != QStringLiteral("C") && QLocale(locale).language() == QLocale::C)
            QSKIP("the locale is not available");
        test::FileSpec fixture = EveryKindInCellOne();
        fixture.sizeLimit = std::bit_cast<float>(bits);
        const std::string path = WriteFile(fixture);
        const auto before = test::ReadFile(path);
        QLocale::setDefault(QLocale(locale));
        WindowHarness h;
        h.open(path);
        h.action("fileinfo")->trigger();
        // The box shows the same text in every locale, with a full stop even under de_DE.
        QCOMPARE(h.box("Text17")->text(), shown);
        h.click("Command24");
        QLocale::setDefault(QLocale::c());
        // The file is unchanged in every case; for NaN the save is refused with one message that
        // mentions NaN, for the other values no message is shown.
        QVERIFY(test::ReadFile(path) == before);
        if (std::isnan(fixture.sizeLimit)) {
            QCOMPARE(h.dialogs.messages.size(), 1);
            QVERIFY(h.dialogs.messages[0].contains(QStringLiteral("NaN")));
        } else {
            QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join('\n')));
        }
    }

    void refusesASizeLimitItCannotWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("trouble");
        // "1E400" lies beyond 64-bit range, not only beyond float; the other rows type a valid 7
        // but spoil the file or the file system after the open.
        QTest::newRow("beyond 64-bit range") << QStringLiteral("1E400") << QByteArray();
        QTest::newRow("changed by another program") << QStringLiteral("7") << QByteArray("changed");
        QTest::newRow("write fails") << QStringLiteral("7") << QByteArray("write fails");
        QTest::newRow("file removed") << QStringLiteral("7") << QByteArray("removed");
    }

    void refusesASizeLimitItCannotWrite() {
        QFETCH(QString, text);
        QFETCH(QByteArray, trouble);
        const std::string path = WriteFile(EveryKindInCellOne());
        WindowHarness h;
        h.open(path);
        // The spy starts after the open, so any count comes from the save attempt.
        QSignalSpy changed(&h.window, &ui::MainWindow::fileChanged);
        if (trouble == "changed") test::ChangeBehindOurBack(path);
        if (trouble == "write fails") h.fs.failWrites = true;
        if (trouble == "removed") std::remove(path.c_str());
        // The bytes are read after the trouble is applied, so the check is against what the save
        // found on disk.
        const auto before = test::ReadFile(path);
        const float limit = h.window.collisionFile()->SizeLimit;
        h.action("fileinfo")->trigger();
        h.type("Text17", text);
        h.click("Command24");
        // Each refusal shows one message naming the path and leaves the file, the in-memory limit
        // and fileChanged untouched.
        QCOMPARE(h.dialogs.messages.size(), 1);
        QVERIFY(h.dialogs.messages[0].contains(QString::fromStdString(path)));
        QVERIFY(test::ReadFile(path) == before);
        QCOMPARE(h.window.collisionFile()->SizeLimit, limit);
        QCOMPARE(changed.count(), 0);
    }
};

// QTEST_MAIN supplies main, creates the application object and runs every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
