// Every writing command of the window refuses a file that another program
// changed since it was loaded, tells the user and changes nothing it shows;
// the window's own writes, one after another, never look like such a change.
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"

using namespace velkar;

namespace {

using Bytes = std::vector<std::uint8_t>;


// Returns seconds and nanoseconds, so the test can restore the exact time of the load.
struct timespec ModificationTime(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

// UTIME_OMIT in the first slot keeps the access time; only the modification time is set.
void SetModificationTime(const std::string& path, const struct timespec& when) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, when};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Truncates first, so the file ends up exactly `bytes` long.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Does to the file what another program might; returns the bytes it leaves.
Bytes ChangeAsAnotherProgram(const std::string& path, const QByteArray& how) {
    Bytes bytes = test::ReadFile(path);
    const struct timespec loaded = ModificationTime(path);
    // The size stays the same and the time goes back to one second after the epoch, so the change
    // shows neither as a new size nor as a later time.
    if (how == "same size, older time") {
        bytes[0] ^= 0x5A;
        WriteBytes(path, bytes);
        SetModificationTime(path, {1, 0});
    } else if (how == "same size, newer time") {
        bytes.back() ^= 0x01;
        WriteBytes(path, bytes);
        SetModificationTime(path, {loaded.tv_sec + 10, loaded.tv_nsec});
    } else if (how == "grown") {
        bytes.push_back(0);
        WriteBytes(path, bytes);
    } else if (how == "replaced by a copy") {
        const std::string copy = path + ".copy";
        std::filesystem::copy_file(path, copy);
        SetModificationTime(copy, loaded);
        std::filesystem::rename(copy, path);
    }
    // Any other `how` leaves the file as it was and returns its bytes.
    return bytes;
}

// Each window opens its own temporary file, built with every kind in cell one.
struct EditorWindow : test::WindowHarness {
    std::string path = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()));

    EditorWindow() { open(path); }
    void search() {
        action("poiskk")->trigger();
        type("xxxx", QStringLiteral("5"));
        type("zzzz", QStringLiteral("5"));
        click("Command1");
        list("kk81")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    void fillCube() {
        action("kubp")->trigger();
        for (const char* name : {"kub_x", "kub_z", "kub_l", "kub_b"}) type(name, QStringLiteral("5"));
        for (const char* name : {"kub_y", "kub_h"}) type(name, QStringLiteral("1"));
        type("imyat", QStringLiteral("late"));
        materials()->setCurrentIndex(2);
    }
    void fillSizeLimit() {
        action("fileinfo")->trigger();
        type("Text17", QStringLiteral("7.5"));
    }
    // Readies `command` and returns the button that runs it.
    const char* prepare(const QByteArray& command) {
        if (command == "delete") {
            search();
            return "Command11";
        }
        if (command == "restore") {
            search();
            click("Command11");
            return "Command32";
        }
        if (command == "size limit") {
            fillSizeLimit();
            return "Command24";
        }
        // Any other command, "cube" among them, fills the cube form and uses Command34.
        fillCube();
        return "Command34";
    }
};

} // namespace

class OutOfDateFileTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the locale, so that typed numbers such as "7.5" and the environment's locale read the
    // same on any machine.
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
    }

    void everyWritingCommandRefusesAChangedFile_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("change");
        // Four commands by four changes give sixteen rows.
        for (const char* command : {"delete", "restore", "size limit", "cube"})
            for (const char* change : {"same size, older time", "same size, newer time", "grown", "replaced by a copy"})
                QTest::addRow("%s, %s", command, change) << QByteArray(command) << QByteArray(change);
    }

    void everyWritingCommandRefusesAChangedFile() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, change);
        EditorWindow w;
        // The command is readied before the file changes, so the window still holds what it
        // loaded.
        const char* button = w.prepare(command);
        // Preparing alone must tell the user nothing, or the single message expected below could
        // come from the preparation.
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        const Bytes left = ChangeAsAnotherProgram(w.path, change);
        // The snapshot is taken after the change but before the click, so only the click can make
        // it differ.
        const QStringList shown = w.snapshot();
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.click(button);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].contains(QStringLiteral("changed on disk by another program")),
                 qPrintable(w.dialogs.messages[0]));
        // The window must leave on disk exactly the bytes the other program wrote.
        QVERIFY(test::ReadFile(w.path) == left);
        QCOMPARE(w.snapshot(), shown);
        QCOMPARE(changed.count(), 0);
    }

    void itsOwnWritesInARowGoThrough() {
        EditorWindow w;
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        // Each round writes five times: Command11, Command32, Command24 and Command34 twice, which
        // gives the ten signals expected below.
        for (int round = 0; round < 2; ++round) {
            w.search();
            w.click("Command11");
            w.click("Command32");
            w.fillSizeLimit();
            w.click("Command24");
            w.fillCube();
            w.click("Command34");
            w.click("Command34");
        }
        // No message means that none of the window's own writes was taken for a change by another
        // program.
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QCOMPARE(changed.count(), 10);
        QCOMPARE(w.window.collisionFile()->ObjectCount, 3 + 4);
    }
};

QTEST_MAIN(OutOfDateFileTest)
#include "OutOfDateFileTest.moc"
