// `velkar [OPTIONS] [FILE]`: the options answered by the real program, and a
// named file opened in the window as "Open tree.klz" opens one.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/AppIcon.h"
#include "ui/CommandLine.h"

using namespace velkar;

namespace {

// Two names, "wall" then "gate", are enough for aNamedFileIsOpened to check that the window lists
// them in file order.
test::FileSpec TwoNames() {
    test::FileSpec fixture;
    fixture.names = {"wall", "gate"};
    return fixture;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives velkar's arguments, the exit code it must end with, and its expected output.
    // Exit code 0 answers a request, and 2 marks a usage error. Qt's own options (-platform,
    // -reverse, --style, -qwindowtitle) are mixed in to show they are passed over before velkar
    // judges its own options and FILE.
    void theProgramAnswersItsOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // all of stdout, or the start of stderr on a usage error
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("velkar " VELKAR_VERSION "\n");
        QTest::newRow("version after a Qt option")
            << QStringList{"-platform", "offscreen", "--version"} << 0 << QStringLiteral("velkar " VELKAR_VERSION "\n");
        QTest::newRow("help") << QStringList{"-h"} << 0 << QStringLiteral("Usage: velkar [OPTIONS] [FILE]\n");
        QTest::newRow("unknown option") << QStringList{"--jump"} << 2
                                        << QStringLiteral("velkar: Unknown option 'jump'.");
        QTest::newRow("two files") << QStringList{"a.klz", "b.klz"} << 2 << QStringLiteral("velkar: one FILE at most");
        QTest::newRow("help after a Qt flag")
            << QStringList{"-reverse", "--help"} << 0 << QStringLiteral("Usage: velkar [OPTIONS] [FILE]\n");
        QTest::newRow("unknown option after a Qt option") << QStringList{"-platform", "offscreen", "--bogus"} << 2
                                                          << QStringLiteral("velkar: Unknown option 'bogus'.");
        // Here -qwindowtitle takes b.klz as its value, so only a.klz and c.klz count as files:
        // hence "not 2" rather than "not 3".
        QTest::newRow("two files among Qt options")
            << QStringList{"--style", "fusion", "a.klz", "-qwindowtitle", "b.klz", "c.klz"} << 2
            << QStringLiteral("velkar: one FILE at most, not 2");
    }

    // Runs velkar with no display at all: every case here must be answered before the toolkit starts.
    static QProcessEnvironment WithoutDisplay(const QTemporaryDir& runtimeDir) {
        // Starting from the system environment keeps everything else the process needs; only the
        // display variables are dropped.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        // Else Qt warns on stderr that it has none.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        return env;
    }

    // Passing this test in a display-less environment shows that the program answered before
    // trying to reach a display.
    void theProgramAnswersItsOptions() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QProcess velkar;
        QTemporaryDir runtimeDir;
        velkar.setProcessEnvironment(WithoutDisplay(runtimeDir));
        velkar.start(QStringLiteral(VELKAR_PATH), args);
        // A hang of 30 seconds fails here instead of blocking the run.
        QVERIFY(velkar.waitForFinished(30000));
        QCOMPARE(velkar.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velkar.exitCode(), exitCode);
        const QString stdOut = QString::fromLocal8Bit(velkar.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(velkar.readAllStandardError());
        // Help's text continues past its first line, so a successful run only has to begin with
        // the expected text. --version must match it exactly, and stderr must be empty.
        if (exitCode == 0) {
            QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
            if (args.contains(QStringLiteral("--version"))) QCOMPARE(stdOut, out);
            QCOMPARE(stdErr, QString());
        } else {
            QCOMPARE(stdOut, QString());
            QVERIFY2(stdErr.startsWith(out), qPrintable(stdErr));
        }
    }

    void helpAndVersionFailOnAFullOutput_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("version") << QStringLiteral("--version");
        QTest::newRow("help") << QStringLiteral("--help");
    }

    // Sending stdout to /dev/full makes every write fail with "No space left on device". Both
    // options must then exit with 1 and say so on stderr, without claiming success.
    void helpAndVersionFailOnAFullOutput() {
        QFETCH(QString, option);
        QProcess velkar;
        QTemporaryDir runtimeDir;
        velkar.setProcessEnvironment(WithoutDisplay(runtimeDir));
        velkar.setStandardOutputFile(QStringLiteral("/dev/full"));
        velkar.start(QStringLiteral(VELKAR_PATH), {option});
        QVERIFY(velkar.waitForFinished(30000));
        QCOMPARE(velkar.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velkar.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(velkar.readAllStandardError()),
                 QStringLiteral("velkar: cannot write to standard output: No space left on device\n"));
    }

    void aNamedFileIsOpened() {
        const std::string path = test::WriteTempFile(test::BuildFile(TwoNames()));
        // The list starts with the program name, as argv does, so the path is the only argument
        // parsed.
        const ui::CommandLine line = ui::ParseCommandLine({"velkar", QString::fromStdString(path)});
        // An empty exitCode means parsing lets the program go on to open the window; parsing the
        // path must also yield it unchanged as the file.
        QVERIFY(!line.exitCode);
        QCOMPARE(line.file, std::optional<QString>(QString::fromStdString(path)));
        test::WindowHarness h;
        h.window.openFile(*line.file);
        // A clean open shows no message and asks no question.
        QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join('\n')));
        QCOMPARE(h.dialogs.asked, 0);
        QVERIFY(h.window.collisionFile());
        QCOMPARE(h.window.collisionFile()->FilePath, path);
        QCOMPARE(h.objectNames(), (QStringList{"wall", "gate"}));
        QCOMPARE(h.labelText("LabelP"), QString::fromStdString(path));
    }

    void aDamagedNamedFileIsRefusedInWordsAndTheWindowStaysEmpty() {
        std::vector<std::uint8_t> bytes = test::BuildFile(TwoNames());
        // Cutting the last 3 bytes is enough for the loader to call the file damaged.
        bytes.resize(bytes.size() - 3);
        const QString path = QString::fromStdString(test::WriteTempFile(bytes, "cut.klz"));
        // A fresh, never-opened window gives the reference, so after the refusal every shown
        // widget must read exactly as in an empty window.
        test::WindowHarness empty;
        const QStringList before = empty.snapshot();
        test::WindowHarness h;
        // value() fails the test if parsing yields no file.
        h.window.openFile(ui::ParseCommandLine({"velkar", path}).file.value());
        QCOMPARE(h.dialogs.messages.size(), 1);
        QCOMPARE(h.dialogs.titles.front(), QStringLiteral("Open tree.klz"));
        QVERIFY2(h.dialogs.messages.front().startsWith(path + " could not be opened. This file is damaged"),
                 qPrintable(h.dialogs.messages.front()));
        QVERIFY(!h.window.collisionFile());
        QCOMPARE(h.snapshot(), before);
    }

    void theIconIsBuiltIn() {
        const QIcon icon = ui::AppIcon();
        // Both the icon and a 48 x 48 pixmap drawn from it must be non-null, so the icon is usable
        // at that size.
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(48, 48).isNull());
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
