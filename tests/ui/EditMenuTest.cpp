// Edit > Undo and Redo: each names its edit, takes it back or makes it again
// byte for byte, refuses with a reason when the file changed, and is still
// offered by the next window on the file.
#include <QTest>

#include <cstdlib>

#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

class EditMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
        // A state folder of this run's own for the edit histories.
        static QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }

    void undoesAndRedoesACubeAndOffersItAfterARestart() {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        const auto original = test::ReadFile(path);
        std::vector<std::uint8_t> inserted;
        {
            WindowHarness w;
            w.open(path);
            QVERIFY(!w.action("undo")->isEnabled());
            w.action("kubp")->trigger();
            for (auto [name, text] : {std::pair{"kub_x", "5"},
                                      {"kub_y", "1"},
                                      {"kub_z", "5"},
                                      {"kub_l", "4"},
                                      {"kub_h", "2"},
                                      {"kub_b", "4"}})
                w.type(name, QString::fromLatin1(text));
            // An "&" in the name must not turn into an access key in the menu.
            w.type("imyat", QStringLiteral("c&ate"));
            w.materials()->setCurrentIndex(3);
            w.click("Command34");
            inserted = test::ReadFile(path);
            QCOMPARE(w.objectNames(), (QStringList{"abc", "c&ate"}));
            QVERIFY(w.action("undo")->isEnabled());
            QCOMPARE(w.action("undo")->text(), QStringLiteral("&Undo Create cube \"c&&ate\" in 1 cell"));

            QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
            QVERIFY(test::ReadFile(path) == original);
            QCOMPARE(w.objectNames(), QStringList{"abc"});
            QCOMPARE(w.labelText("statusMessage"),
                     QStringLiteral("Undid \"Create cube \"c&ate\" in 1 cell\" in tree.klz."));
            QVERIFY(!w.action("undo")->isEnabled());
            QCOMPARE(w.action("redo")->text(), QStringLiteral("&Redo Create cube \"c&&ate\" in 1 cell"));

            QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(test::ReadFile(path) == inserted);
            QCOMPARE(w.objectNames(), (QStringList{"abc", "c&ate"}));
        }
        // A new window on the file offers the same Undo; Ctrl+Y redoes after it.
        WindowHarness again;
        again.open(path);
        QCOMPARE(again.action("undo")->text(), QStringLiteral("&Undo Create cube \"c&&ate\" in 1 cell"));
        again.action("undo")->trigger();
        QVERIFY(test::ReadFile(path) == original);
        QTest::keyClick(&again.window, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(test::ReadFile(path) == inserted);
    }

    void refusesWithAReasonWhenTheFileChanged() {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        WindowHarness w;
        w.open(path);
        w.action("fileinfo")->trigger();
        w.type("Text17", QStringLiteral("9"));
        w.click("Command24");
        QVERIFY(w.action("undo")->isEnabled());
        test::ChangeBehindOurBack(path);
        const auto changed = test::ReadFile(path);
        // The menu names the edit again before it shows.
        emit w.menu("edit")->aboutToShow();
        QVERIFY(!w.action("undo")->isEnabled());
        QCOMPARE(w.action("undo")->toolTip(),
                 QString::fromStdString(path + " was changed by another program since this edit; nothing was undone"));
        // A shortcut pressed before the menu was named again is refused the same way.
        w.window.findChild<QAction*>(QStringLiteral("undo"))->setEnabled(true);
        w.action("undo")->trigger();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(test::ReadFile(path) == changed);
    }
};

} // namespace

QTEST_MAIN(EditMenuTest)
#include "EditMenuTest.moc"
