// The window as a desktop program: it follows the open file on disk and
// offers a reload, remembers recent files, takes a dropped file, answers the
// keys, shows the panel a command asks for, says what each command did, and
// names every control for a screen reader.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "model/Layout.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/FullNameTips.h"

using namespace velkar;
using velkar::test::Child;
using velkar::test::WindowHarness;

namespace {


// Changes one byte of the Cube record in place, as another program would,
// and moves the file's time on so that the change shows in its stamp.
void ChangeTheCubeRecord(const std::string& path, std::int64_t cubeRecord) {
    // The stamp is read before the write, because the write itself moves the modification time. It
    // is later set to this old time plus two seconds, so it differs from what the window loaded
    // even when the write lands within the same clock tick.
    struct stat st {};
    ::stat(path.c_str(), &st);
    std::vector<std::uint8_t> bytes = test::ReadFile(path);
    // Flipping the lowest bit changes the byte whatever it held, and a second flip would restore
    // it. The offset must lie inside the file, since the vector is indexed without a check.
    bytes[static_cast<std::size_t>(cubeRecord)] ^= 0x01;
    // Opening with both in and out keeps the file from being truncated. The whole buffer goes back
    // over the same length, and the temporary stream flushes and closes at the end of the
    // statement.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // UTIME_OMIT leaves the access time as it is. Only the modification time moves, for example
    // from 1000 s plus n ns to 1002 s plus the same n ns.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A harness that already has a fresh temporary copy of the EveryKindInCellOne file open, with
// helpers that drive the window the way a user would.
struct OpenWindow : WindowHarness {
    // A member initializer runs before the constructor body, so the path is set when open is
    // called.
    std::string path = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()));

    OpenWindow() { open(path); }
    void search(const char* x, const char* z) {
        // The action is triggered only while Frame6 is hidden, so a second search reuses the panel
        // already shown.
        if (!widget("Frame6")->isVisible()) action("poiskk")->trigger();
        type("xxxx", QString::fromLatin1(x));
        type("zzzz", QString::fromLatin1(z));
        // Runs the search for the point typed into xxxx and zzzz; the tests then read its result
        // from kk81 or kk84.
        click("Command1");
    }
    void changeAsAnotherProgram() {
        // The offset is taken from the loaded file's own layout, so the flipped byte is the first
        // byte of the Cube section.
        ChangeTheCubeRecord(path, window.collisionFile()->SectionStart(layout::CollisionKind::Cube));
    }
    QString status() const { return labelText("statusMessage"); }
    void fillCube(const char* x, const char* z) {
        action("kubp")->trigger();
        type("kub_x", QString::fromLatin1(x));
        type("kub_z", QString::fromLatin1(z));
        // The four fields that the point and the name leave unset all get 1.
        for (const char* name : {"kub_y", "kub_l", "kub_h", "kub_b"}) type(name, QStringLiteral("1"));
        type("imyat", QStringLiteral("crate"));
        // Picks the material at index 2 of the list that materials() returns.
        materials()->setCurrentIndex(2);
    }
};

// Clicks `button`, whose command writes the open file, and waits until the
// window's file watcher has told of the write. The click runs the command
// without turning the event loop, so the notice the spy counts is read after
// the whole write; the window's handler of the notice was connected before
// the spy, so it has run by the time the spy counts it.
bool WriteAndLetTheWatcherSpeak(OpenWindow& w, const char* button) {
    // Exactly one watcher is required; with none or several the spy could watch the wrong object,
    // so the helper returns false and the caller's check fails.
    const QList<QFileSystemWatcher*> watchers = w.window.findChildren<QFileSystemWatcher*>();
    if (watchers.size() != 1) return false;
    // The spy is connected before the click, so a notice sent during the write is not missed.
    QSignalSpy noticed(watchers.front(), &QFileSystemWatcher::fileChanged);
    w.click(button);
    // qWaitFor turns the event loop until the spy has a notice or its timeout runs out, in which
    // case it returns false.
    return QTest::qWaitFor([&] { return !noticed.isEmpty(); });
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    // The C locale keeps decimal points and the status texts compared below the same on any
    // machine, so "9.5" parses and prints as written.
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
    }

    void offersAReloadAfterAnotherProgramChangesTheFile() {
        OpenWindow w;
        w.search("5", "5");
        // The point (5, 5) is expected to yield exactly one entry in kk81 before anything changes.
        QCOMPARE(w.list("kk81")->count(), 1);
        QVERIFY(!w.window.offersReload());
        // The positions are taken before the change, to show that the reload strip moves nothing.
        const QPoint findAt = w.widget("Command1")->mapTo(&w.window, QPoint());
        const QPoint listAt = w.objects()->mapTo(&w.window, QPoint());
        w.changeAsAnotherProgram();
        // The watcher reports through the event loop, so QTRY_VERIFY polls instead of checking
        // once.
        QTRY_VERIFY(w.window.offersReload());
        QVERIFY(w.dialogs.messages.isEmpty()); // a strip in the window, not a dialog
        // The strip comes below the client area: no control moves under the mouse.
        QCOMPARE(w.widget("Command1")->mapTo(&w.window, QPoint()), findAt);
        QCOMPARE(w.objects()->mapTo(&w.window, QPoint()), listAt);
        // The strip's top edge lies at or below the bottom edge of Frame4.
        QVERIFY(w.widget("reloadBar")->mapTo(&w.window, QPoint()).y() >=
                w.widget("Frame4")->mapTo(&w.window, QPoint()).y() + w.widget("Frame4")->height());
        QVERIFY(w.labelText("reloadText").contains(QStringLiteral("tree.klz was changed by another program")));

        // Counting fileChanged shows that the reload happens exactly once.
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.click("reloadButton");
        QVERIFY(!w.window.offersReload());
        QCOMPARE(changed.count(), 1);
        // The point stays and is searched again in the file as it is now.
        QCOMPARE(w.box("xxxx")->text(), QStringLiteral("5"));
        QCOMPARE(w.list("kk81")->count(), 1);
        // After the reload, the search at (5, 5) is remembered as having landed in cell 1.
        QCOMPARE(w.window.lastSearchCell(), std::optional<std::int32_t>(1));
        QVERIFY2(w.status().startsWith(QStringLiteral("Reloaded tree.klz")), qPrintable(w.status()));
        // Written now, the record restores what the reload read, not what the first load did.
        w.list("kk81")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        // Command11 writes the selected entry. With no dialog raised, the write was accepted
        // against the reloaded file.
        w.click("Command11");
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
    }

    void itsOwnWritesOfferNoReloadAndTheWatchOutlivesAReplacement() {
        OpenWindow w;
        w.search("5", "5");
        w.list("kk81")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        // Each command here writes the file through the window itself: Command11 and Command32
        // change the Cube entry, Command24 writes the size limit and Command34 inserts a cube.
        // None of these writes may raise the reload offer.
        QVERIFY(WriteAndLetTheWatcherSpeak(w, "Command11"));
        QVERIFY(!w.window.offersReload());
        QVERIFY(WriteAndLetTheWatcherSpeak(w, "Command32"));
        QVERIFY(!w.window.offersReload());
        w.action("fileinfo")->trigger();
        w.type("Text17", QStringLiteral("9.5"));
        QVERIFY(WriteAndLetTheWatcherSpeak(w, "Command24"));
        QVERIFY(!w.window.offersReload());
        // The insertion puts a new file in the old one's place.
        w.fillCube("5", "5");
        QVERIFY(WriteAndLetTheWatcherSpeak(w, "Command34"));
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QVERIFY(!w.window.offersReload());
        // After the insertion has replaced the file, a change by another program must still be
        // seen, which shows the watch now follows the new file.
        w.changeAsAnotherProgram();
        QTRY_VERIFY(w.window.offersReload());
    }

    void aRefusedWriteOffersTheReloadToo() {
        OpenWindow w;
        w.search("5", "5");
        w.changeAsAnotherProgram();
        // The file changed before the click, so the write is refused; the fake dialog is set to
        // accept the reload it then offers.
        w.dialogs.chooseReload = true;
        w.list("kk81")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        w.click("Command11");
        // The offer is made exactly once, and the message names the entry, gives the reason and
        // ends with details.
        QCOMPARE(w.dialogs.reloadOffers, 1);
        QVERIFY2(w.dialogs.messages[0].startsWith(QStringLiteral("Entry 1 of the \"Cube\" list was not changed. "
                                                                 "Another program changed this file")),
                 qPrintable(w.dialogs.messages[0]));
        QVERIFY(w.dialogs.messages[0].contains(QStringLiteral("Details: ")));
        QVERIFY(!w.window.offersReload());
        // After the reload, the entry still reads as it did, because the refused write changed
        // nothing.
        QCOMPARE(w.list("kk81")->item(0)->text(), QStringLiteral("( ) Клип.№ 1"));
        // The stamp held in memory equals the one on disk, so the reload read the file as the
        // other program left it.
        QVERIFY(CurrentStamp(w.path) == w.window.collisionFile()->Stamp);
    }

    void remembersRecentFilesAndStartsTheDialogInTheirFolder() {
        const std::string first = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()), "first.klz");
        const std::string second = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()), "second.klz");
        {
            WindowHarness h;
            h.open(first);
            // The first open has no earlier file, so the dialog gets no starting folder.
            QCOMPARE(h.dialogs.askedIn, QString());
            h.open(second);
            // The second open starts in the folder of the file opened before it.
            QCOMPARE(h.dialogs.askedIn, QFileInfo(QString::fromStdString(first)).absolutePath());
            QCOMPARE(h.window.windowTitle(), QStringLiteral("second.klz - Velkar - lite 1.0 - english version"));
        }
        // Removing the first file means its entry is expected to be shown but disabled.
        std::filesystem::remove(first);
        // A later run: the settings are kept, not cleared as a new harness would.
        test::FakeDialogs dialogs;
        ui::MainWindow window(&dialogs);
        auto* recent = window.findChild<QMenu*>(QStringLiteral("recent"));
        // The menu is never popped up here, so aboutToShow is emitted by hand; the entries are
        // read after it.
        emit recent->aboutToShow();
        const QList<QAction*> entries = recent->actions();
        // Newest first: the second file, then the first.
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0]->text().endsWith(QString::fromStdString(second)));
        QVERIFY(entries[0]->isEnabled());
        QVERIFY(entries[1]->text().endsWith(QString::fromStdString(first)));
        QVERIFY(!entries[1]->isEnabled()); // gone from disk
        entries[0]->trigger();
        QCOMPARE(window.collisionFile()->FilePath, second);
        // After the recent entry opens the second file, the open action starts its dialog in that
        // file's folder.
        window.findChild<QAction*>(QStringLiteral("tree"))->trigger();
        QCOMPARE(dialogs.askedIn, QFileInfo(QString::fromStdString(second)).absolutePath());
    }

    void keepsOnlyTheLastEight() {
        WindowHarness h;
        for (int i = 0; i < 10; ++i)
            h.open(test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()), "f" + std::to_string(i) + ".klz"));
        QMenu* recent = h.menu("recent");
        emit recent->aboutToShow();
        // Only eight stay, so f0 and f1 have dropped off and f9, opened last, heads the list.
        QCOMPARE(recent->actions().size(), 8);
        QVERIFY(recent->actions().front()->text().endsWith(QStringLiteral("f9.klz")));
    }

    void opensADroppedFile() {
        const std::string path = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()), "dropped.klz");
        WindowHarness h;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&h.window, &enter);
        // The window has to accept the drag entering before a drop is sent to it.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&h.window, &drop);
        QVERIFY(h.window.collisionFile());
        QCOMPARE(h.window.collisionFile()->FilePath, path);
    }

    void answersTheKeys() {
        OpenWindow w;
        // Keyboard shortcuts such as Ctrl+O reach only an active window, so the test waits for
        // activation first.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.action("poiskk")->trigger();
        w.type("xxxx", QStringLiteral("5"));
        w.type("zzzz", QStringLiteral("5"));
        // Return in the Z box runs the search.
        QTest::keyClick(w.box("zzzz"), Qt::Key_Return);
        QCOMPARE(w.list("kk84")->count(), 1);
        // The list is cleared so that the next count shows Enter also searches from the X box.
        w.list("kk84")->clear();
        QTest::keyClick(w.box("xxxx"), Qt::Key_Enter);
        QCOMPARE(w.list("kk84")->count(), 1);

        w.action("fileinfo")->trigger();
        w.type("Text17", QStringLiteral("3.5"));
        // Return in Text17 writes the limit, and the loaded file then reports 3.5.
        QTest::keyClick(w.box("Text17"), Qt::Key_Return);
        QCOMPARE(w.window.collisionFile()->SizeLimit, 3.5f);

        // Escape closes the topmost panel first.
        w.action("poiskk")->trigger();
        // The cube panel opens over the search panel. Each Escape then closes one panel, the cube
        // panel first.
        w.action("kubp")->trigger();
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(!w.widget("frkub")->isVisible());
        QVERIFY(w.widget("Frame6")->isVisible());
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(!w.widget("Frame6")->isVisible());

        // The open and quit actions use the platform's standard key sequences, and reload uses F5.
        for (auto [name, keys] : {std::pair{"tree", QKeySequence::Open}, {"quit", QKeySequence::Quit}})
            QCOMPARE(w.action(name)->shortcut(), QKeySequence(keys));
        QCOMPARE(w.action("reload")->shortcut(), QKeySequence(Qt::Key_F5));
        w.dialogs.nextPath.reset();
        QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
        // A second ask is counted, the one made by Ctrl+O.
        QCOMPARE(w.dialogs.asked, 2);
    }

    void closeImagesAreButtonsTheKeyboardReaches() {
        OpenWindow w;
        w.action("avt")->trigger();
        auto* close = Child<QAbstractButton>(w.window, "Image3");
        // The close image is a button that Tab can reach, and Space on it closes the "pro" panel.
        QVERIFY(close->focusPolicy() & Qt::TabFocus);
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Space);
        QVERIFY(!w.widget("pro")->isVisible());
    }

    void theCubePanelComesAboveFileInformation() {
        OpenWindow w;
        w.action("fileinfo")->trigger();
        w.action("kubp")->trigger();
        QVERIFY(w.widget("frkub")->isVisible());
        // Opening the cube panel hides Frame01.
        QVERIFY(!w.widget("Frame01")->isVisible());
        QWidget* cube = w.widget("frkub");
        // Whatever lies at the centre of the cube panel belongs to that panel, so no other panel
        // covers it.
        QWidget* top = w.window.childAt(cube->mapTo(&w.window, cube->rect().center()));
        QVERIFY(top && (top == cube || cube->isAncestorOf(top)));
    }

    void saysWhatEachCommandDid_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("said");
        // Each row gives the command and the start of the status text it must leave.
        auto row = [](const char* command, const char* said) {
            QTest::newRow(command) << QByteArray(command) << QString::fromUtf8(said);
        };
        row("open", "Opened tree.klz: 3 objects.");
        row("search", "Cell 1: 6 references.");
        row("empty cell", "Cell 4 lists no collision objects.");
        row("outside the grid", "The point lies outside the grid: X from 0 to 20, Z from 0 to 20.");
        // The text stops before the offset, so the check does not depend on where the record lies
        // in the file.
        row("delete", "Entry 1 of the \"Cube\" list blanked in tree.klz (32 bytes at offset");
        row("undo", "Entry 1 of the \"Cube\" list restored in tree.klz.");
        row("size limit", "Size limit 9.5 written to tree.klz.");
        row("cube", "Cube \"crate\" written to tree.klz and entered into 1 cell.");
        // X = 500 lies far outside the grid, which runs from 0 to 20, so the cube's footprint
        // covers no cell.
        row("cube in no cell", "Cube \"crate\" written to tree.klz, but its footprint covers no cell");
    }

    // Runs only the steps named by the row, then checks the status text against the row's prefix.
    void saysWhatEachCommandDid() {
        QFETCH(QByteArray, command);
        QFETCH(QString, said);
        OpenWindow w;
        if (command == "search") w.search("5", "5");
        if (command == "empty cell") w.search("15", "15");
        if (command == "outside the grid") w.search("25", "5");
        if (command == "delete" || command == "undo") {
            w.search("5", "5");
            w.list("kk81")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            w.click("Command11");
            if (command == "undo") w.click("Command32");
        }
        if (command == "size limit") {
            w.action("fileinfo")->trigger();
            w.type("Text17", QStringLiteral("9.5"));
            w.click("Command24");
        }
        if (command == "cube") w.fillCube("5", "5");
        if (command == "cube in no cell") w.fillCube("500", "5");
        // Both cube rows commit through Command34 once the panel is filled.
        if (command.startsWith("cube")) w.click("Command34");
        // No dialog may be raised, so each outcome is reported in the status line alone.
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        // A prefix match lets endings that vary, such as the offset, pass.
        QVERIFY2(w.status().startsWith(said), qPrintable(w.status()));
    }

    // Grown, the object list takes the room and the panels keep their places
    // beside it; smaller than the layout, the client area scrolls; the status
    // line lies under no panel and in sight at any size.
    void resizesAroundTheObjectList() {
        OpenWindow w;
        w.action("kubp")->trigger();
        w.action("poiskk")->trigger();
        const auto at = [&w](const char* name) {
            QWidget* widget = w.widget(name);
            return QRect(widget->mapTo(&w.window, QPoint()), widget->size());
        };
        // The list comes first, the panels at indexes 1 to 3 stand beside it, and the last two lie
        // below it.
        const QStringList names{"List1", "Frame6", "frkub", "Command34", "statusMessage", "LabelP"};
        QList<QRect> atDefault;
        for (const QString& name : names) atDefault << at(name.toLatin1().constData());
        const auto statusIsOnTop = [&] {
            QWidget* message = w.widget("statusMessage");
            return w.window.childAt(message->mapTo(&w.window, message->rect().center())) == message;
        };
        QVERIFY(statusIsOnTop());

        // The window grows by 300 pixels in width and 200 in height.
        const QSize grown(300, 200);
        w.window.resize(w.window.defaultSize() + grown);
        // Layouts settle through events after a resize, so the size is polled.
        QTRY_COMPARE(at("List1").size(), atDefault[0].size() + grown);
        QCOMPARE(at("List1").topLeft(), atDefault[0].topLeft());
        // The panels beside the list keep their size and move right by the 300 pixels the list
        // gained.
        for (int i = 1; i <= 3; ++i) QCOMPARE(at(names[i].toLatin1().constData()), atDefault[i].translated(300, 0));
        // The widgets below move down by 200 pixels and widen by 300 pixels.
        for (int i = 4; i <= 5; ++i)
            QCOMPARE(at(names[i].toLatin1().constData()),
                     atDefault[i].translated(0, 200).adjusted(0, 0, grown.width(), 0));
        QVERIFY(statusIsOnTop());
        w.action("fileinfo")->trigger();
        QVERIFY(statusIsOnTop());
        w.action("poiskk")->trigger();

        // Shrinking below the default size by 200 by 150 pixels makes the client area scroll
        // vertically instead of squeezing.
        w.window.resize(w.window.defaultSize() - QSize(200, 150));
        QTRY_VERIFY(Child<QScrollArea>(w.window, "clientScroller")->verticalScrollBar()->isVisible());
        // The client area stays at its minimum size, so the scroller takes the shortfall.
        QCOMPARE(w.widget("client")->size(), w.widget("client")->minimumSize());
        // The status line stays in sight below the scrolled part.
        QWidget* message = w.widget("statusMessage");
        QVERIFY(w.window.rect().contains(QRect(message->mapTo(&w.window, QPoint()), message->size())));
        QVERIFY(statusIsOnTop());

        w.window.resize(w.window.defaultSize());
        // Going back to the default size must restore every widget to where it started.
        QTRY_COMPARE(at("List1"), atDefault[0]);
        for (int i = 0; i < names.size(); ++i) QCOMPARE(at(names[i].toLatin1().constData()), atDefault[i]);
    }

    // A name longer than the list shows has its whole text as a tooltip; a short one has none.
    void tellsACutNameInATooltip() {
        test::FileSpec fixture = test::EveryKindInCellOne();
        // The second name, 29 W characters, is made too wide to show whole in the list.
        fixture.names = {"short", std::string(29, 'W')};
        WindowHarness w;
        w.open(test::WriteTempFile(test::BuildFile(fixture)));
        const auto* tips = qobject_cast<const ui::FullNameTips*>(w.objects()->itemDelegate());
        QVERIFY(tips);
        // The short name at row 0 gets an empty tip; the long one at row 1 gets its whole text.
        QCOMPARE(tips->tipFor(*w.objects(), w.objects()->model()->index(0, 0)), QString());
        QCOMPARE(tips->tipFor(*w.objects(), w.objects()->model()->index(1, 0)), QString(29, u'W'));
    }

    void namesEveryControlItHas() {
        OpenWindow w;
        // All four panels are opened before the names are checked.
        for (const char* command : {"poiskk", "kubp", "avt", "fileinfo"}) w.action(command)->trigger();
        QStringList unnamed;
        for (QWidget* widget : w.window.findChildren<QWidget*>()) {
            // Only buttons, line edits, combo boxes and item views are checked.
            const bool interactive = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                     qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget);
            // The combo box's own line edit and popup list and Qt's inner parts ("qt_...") are spoken
            // with their owners.
            if (!interactive || qobject_cast<QComboBox*>(widget->parentWidget()) || widget->window() != &w.window ||
                widget->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
            // A widget fails the check when it has no accessible interface or its name is only
            // blanks.
            if (!spoken || spoken->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << widget->objectName() + u'/' + QString::fromLatin1(widget->metaObject()->className());
        }
        // On failure, each unnamed widget is listed as objectName/className.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.widget("Command11"))->text(QAccessible::Name),
                 QStringLiteral("Delete collision (Cube)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.widget("Command32"))->text(QAccessible::Name),
                 QStringLiteral("Undo delete (Cube)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.widget("Image2"))->text(QAccessible::Name),
                 QStringLiteral("Close File information"));
        // The label Label87 is Text17's buddy, which is how the edit gets its spoken name.
        QCOMPARE(Child<QLabel>(w.window, "Label87")->buddy(), w.widget("Text17"));
    }
};

// QTEST_MAIN supplies main. The class is declared in this file, so its moc output is included
// here.
QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
