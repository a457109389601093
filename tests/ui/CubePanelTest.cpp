// "CREATE CUBE" driven through the cube panel's widgets: the insertion, the
// separator rule, the progress bar, and every refusal leaving the file and
// the window as they were.
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <fstream>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/WindowHarness.h"
#include "ui/DecimalText.h"

using namespace velkar;
using velkar::test::WindowHarness;

namespace {

using layout::CollisionKind;

struct CubeWindow : WindowHarness {
    std::string path;
    std::vector<std::uint8_t> original;

    explicit CubeWindow(const test::FileSpec& fixture = test::WorkedExample()) {
        path = test::WriteTempFile(test::BuildFile(fixture));
        original = test::ReadFile(path);
        open(path);
        action("kubp")->trigger();
    }
    // Fills the panel with the worked example's cube: centre (5, 1, 5), extents 4, 2, 4, "ab", material 3.
    void fillWorkedCube() {
        for (auto [name, text] :
             {std::pair{"kub_x", "5"}, {"kub_y", "1"}, {"kub_z", "5"}, {"kub_l", "4"}, {"kub_h", "2"}, {"kub_b", "4"}})
            type(name, QString::fromLatin1(text));
        type("imyat", QStringLiteral("ab"));
        materials()->setCurrentIndex(3);
    }
    void create() { click("Command34"); }
    // The new cube's record: the last of the Cube section.
    std::vector<std::uint8_t> lastCubeRecord() const {
        const CollisionFile* f = window.collisionFile();
        const auto bytes = test::ReadFile(path);
        const std::size_t end = static_cast<std::size_t>(f->SectionStart(CollisionKind::RotationalCube));
        return {bytes.begin() + static_cast<long>(end) - 32, bytes.begin() + static_cast<long>(end)};
    }
};

// What `original` (a file FileBuilder made of one name, one cube and a 2 x 2 grid of
// empty cells) becomes when the worked cube goes in under `name`, of an odd number
// of bytes: worked out by hand, apart from the insertion under test.
std::vector<std::uint8_t> WithWorkedCube(const std::vector<std::uint8_t>& original, const std::string& name) {
    const auto B = static_cast<std::size_t>(test::I32At(original, 8)); // just after the one name record
    std::vector<std::uint8_t> out;
    auto copy = [&](std::size_t from, std::size_t to) {
        out.insert(out.end(), original.begin() + static_cast<long>(from), original.begin() + static_cast<long>(to));
    };
    auto word = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    };
    copy(0, 8);
    word(static_cast<std::uint32_t>(B + 4 + 4 + name.size() + 1)); // DataOffset, past the new entry and record
    word(2);                                                       // ObjectCount
    copy(16, 24);
    word(32);                                // the old name record, moved by the new entry
    word(static_cast<std::uint32_t>(B + 4)); // the new one, after it
    copy(28, B);
    word(2);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    copy(B, B + 64); // the descriptor up to CubeCount
    word(2);
    copy(B + 68, B + 164); // the rest of the descriptor, 6 boundary values and the old cube
    // The new cube: its code, two zero bytes, material 3, object 1, and the box (3, 0, 3) ... (7, 2, 7).
    for (std::uint8_t b : {0x81, 0, 0, 3}) out.push_back(b);
    word(1);
    for (float v : {3.0f, 0.0f, 3.0f, 7.0f, 2.0f, 7.0f}) word(std::bit_cast<std::uint32_t>(v));
    copy(B + 164, B + 168); // the 4 bytes before the grid
    // Cell 1 holds the one reference: the cube record 32 bytes into the Cube section, and a filler word.
    word(1);
    copy(B + 172, B + 184);
    word(0x81000020);
    word(0x6C6C6C6C);
    copy(B + 184, original.size()); // cells 2 ... 4
    return out;
}

// Where `now` first differs from `expected`, for the failure message.
QByteArray FirstDifference(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& expected) {
    std::size_t at = 0;
    while (at < now.size() && at < expected.size() && now[at] == expected[at]) ++at;
    if (at == now.size() && at == expected.size()) return "none";
    auto byte = [](const std::vector<std::uint8_t>& bytes, std::size_t i) {
        return i < bytes.size() ? QByteArray::number(bytes[i], 16) : QByteArray("the end");
    };
    return "offset " + QByteArray::number(static_cast<qulonglong>(at)) + ": " + byte(now, at) + " where " +
           byte(expected, at) + " was expected";
}

} // namespace

class CubePanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale::c());
    }

    void insertsTheWorkedExample() {
        CubeWindow w;
        w.action("poiskk")->trigger();
        w.type("xxxx", QStringLiteral("5"));
        w.click("Command1");
        QCOMPARE(w.list("kk81")->count(), 0);
        w.type("xxxx", QStringLiteral("3"));
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.fillWorkedCube();
        w.create();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));

        // "ab" goes in as "ab1": a name of an even length gets a "1".
        const auto now = test::ReadFile(w.path);
        QCOMPARE(now.size(), std::size_t(320));
        const auto expected = WithWorkedCube(w.original, "ab1");
        QVERIFY2(now == expected, FirstDifference(now, expected).constData());

        QCOMPARE(w.objectNames(), (QStringList{"abc", "ab1"}));
        QCOMPARE(w.selectedObject(), 1);
        QCOMPARE(w.window.collisionFile()->CubeCount, 2);
        QCOMPARE(w.labelText("Label03"), QStringLiteral("Кол-во объектов - Куб: 2"));
        QCOMPARE(w.progress()->maximum(), 1); // M: the footprint is cell 1 alone
        QCOMPARE(w.progress()->value(), 1);
        QCOMPARE(w.box("xxxx")->text(), QStringLiteral("0")); // the find panel was emptied
        QCOMPARE(changed.count(), 1);
        // The inputs stay for the next cube.
        QCOMPARE(w.box("kub_l")->text(), QStringLiteral("4"));
        QCOMPARE(w.box("imyat")->text(), QStringLiteral("ab"));
        QCOMPARE(w.materials()->currentIndex(), 3);

        w.create();
        QCOMPARE(w.objectNames(), (QStringList{"abc", "ab1", "ab1"}));
        QCOMPARE(w.selectedObject(), 2);
        QCOMPARE(test::I32At(w.lastCubeRecord(), 4), 2); // ObjectIndex N + 1
        QCOMPARE(w.window.collisionFile()->CubeCount, 3);
    }

    void turnsPointsIntoCommasAndKeepsTheTexts() {
        CubeWindow w;
        w.fillWorkedCube();
        w.type("kub_x", QStringLiteral(" 2.5 "));
        w.type("kub_l", QStringLiteral("1.5"));
        w.type("kub_z", QStringLiteral(" 25 "));
        w.type("kub_b", QStringLiteral("-1,5e-1"));
        w.type("imyat", QStringLiteral("a.b"));
        w.create();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QCOMPARE(w.box("kub_x")->text(), QStringLiteral("2,5"));
        QCOMPARE(w.box("kub_l")->text(), QStringLiteral("1,5"));
        QCOMPARE(w.box("kub_z")->text(), QStringLiteral(" 25 "));
        QCOMPARE(w.objectNames().last(), QStringLiteral("a.b"));
        const auto record = w.lastCubeRecord();
        QCOMPARE(test::F32At(record, 8), 2.5f - 0.75f); // CubeMinX = x - l / 2
        QCOMPARE(test::F32At(record, 16), 25.075f);     // CubeMinZ = z - b / 2, b negative
        QCOMPARE(test::F32At(record, 28), 24.925f);     // CubeMaxZ
    }

    void normalisesTheSeparatorLikeTheOriginalWalk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normal");
        QTest::newRow("point") << "2.5"
                               << "2,5";
        QTest::newRow("blanks go after a replacement") << " 2.5 "
                                                       << "2,5";
        QTest::newRow("blanks stay without one") << " 25 "
                                                 << " 25 ";
        QTest::newRow("every point") << "1.2.3"
                                     << "1,2,3";
        QTest::newRow("a point moved under the walk by the trim") << "  .1 .2"
                                                                  << ",1 ,2";
    }

    void normalisesTheSeparatorLikeTheOriginalWalk() {
        QFETCH(QString, typed);
        QFETCH(QString, normal);
        QCOMPARE(ui::NormaliseDecimalSeparator(typed), normal);
    }

    void aCubeOutsideTheGridIsInsertedWithAnEmptyBar() {
        CubeWindow w;
        w.fillWorkedCube();
        w.type("kub_x", QStringLiteral("19")); // reaches over the far X edge: no footprint
        w.create();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QCOMPARE(w.dialogs.questions.size(), 1); // answered "Create it anyway"
        QCOMPARE(test::ReadFile(w.path).size(), w.original.size() + 41 + 3);
        QCOMPARE(w.progress()->value(), w.progress()->maximum());
        QCOMPARE(w.objectNames().last(), QStringLiteral("ab1"));
    }

    // Before a cube whose footprint meets no cell is written, the window asks,
    // naming the reason; each answer writes what it says and nothing else.
    void asksBeforeWritingACubeIntoNoCell_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("offersClip");
        QTest::addColumn<int>("written"); // -1: nothing; else the OutsideGrid it is written with
        const int anyway = int(ui::NoCellAnswer::CreateAnyway), clip = int(ui::NoCellAnswer::ClipToGrid),
                  cancel = int(ui::NoCellAnswer::Cancel);
        QTest::newRow("over the far edge, cancelled") << "19" << cancel << true << -1;
        QTest::newRow("over the far edge, anyway") << "19" << anyway << true << int(OutsideGrid::NoCells);
        QTest::newRow("over the far edge, clipped") << "19" << clip << true << int(OutsideGrid::ClipToGrid);
        QTest::newRow("wholly beyond the grid, cancelled") << "500" << cancel << false << -1;
        QTest::newRow("wholly beyond the grid, anyway") << "500" << anyway << false << int(OutsideGrid::NoCells);
    }

    void asksBeforeWritingACubeIntoNoCell() {
        QFETCH(QString, x);
        QFETCH(int, answer);
        QFETCH(bool, offersClip);
        QFETCH(int, written);
        CubeWindow w;
        w.fillWorkedCube();
        w.type("kub_x", x);
        w.dialogs.noCellAnswer = ui::NoCellAnswer(answer);
        const QStringList before = w.snapshot();
        w.create();
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY2(w.dialogs.questions.front().contains(QStringLiteral("would be entered into no cell")),
                 qPrintable(w.dialogs.questions.front()));
        QVERIFY(w.dialogs.questions.front().contains(QStringLiteral("X from 0 to 20 and Z from 0 to 20")));
        QCOMPARE(w.dialogs.offeredClip, offersClip);
        QVERIFY(w.dialogs.messages.isEmpty());
        if (written < 0) {
            QVERIFY(test::ReadFile(w.path) == w.original);
            // Only the status line tells that nothing was written.
            const auto withoutStatus = [](QStringList lines) {
                lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("statusMessage = ")); });
                return lines;
            };
            QCOMPARE(withoutStatus(w.snapshot()), withoutStatus(before));
            QCOMPARE(w.labelText("statusMessage"),
                     QStringLiteral("Cube \"ab\" was not created: its footprint meets no cell of the grid."));
            return;
        }
        CubeInput input;
        input.x = x.toDouble(), input.y = 1, input.z = 5, input.l = 4, input.h = 2, input.b = 4;
        input.name = "ab";
        input.material = 3;
        QVERIFY(test::ReadFile(w.path) ==
                BuildFileWithCube(ParseCollisionFile(w.original), w.original, input, {}, OutsideGrid(written)));
        const QString cells = written == int(OutsideGrid::ClipToGrid) ? QStringLiteral("entered into 1 cell")
                                                                      : QStringLiteral("covers no cell");
        QVERIFY2(w.labelText("statusMessage").contains(cells), qPrintable(w.labelText("statusMessage")));
    }

    // A cube inside the grid is written without a question.
    void asksNothingForACubeInsideTheGrid() {
        CubeWindow w;
        w.fillWorkedCube();
        w.dialogs.noCellAnswer = ui::NoCellAnswer::Cancel;
        w.create();
        QVERIFY(w.dialogs.questions.isEmpty());
        QCOMPARE(w.objectNames().last(), QStringLiteral("ab1"));
    }

    // The status names the name as stored, and says why a "1" was added.
    void saysTheNameAsStored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("odd length") << "abc"
                                    << "Cube \"abc\" written to tree.klz and entered into 1 cell.";
        QTest::newRow("even length") << "ab"
                                     << "Cube \"ab1\" written to tree.klz and entered into 1 cell. \"1\" was "
                                        "added to the name you typed, \"ab\": a name is stored with an odd "
                                        "number of bytes.";
        QTest::newRow("even length in Cyrillic")
            << QStringLiteral("весь")
            << QStringLiteral("Cube \"весь1\" written to tree.klz and entered into 1 "
                              "cell. \"1\" was added to the name you typed, \"весь\": "
                              "a name is stored with an odd number of bytes.");
    }

    void saysTheNameAsStored() {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        test::FileSpec fixture = test::WorkedExample();
        fixture.names = {"\xE4\xEE\xEC"}; // "дом" in windows-1251: the names are Cyrillic
        CubeWindow w(fixture);
        w.fillWorkedCube();
        w.type("imyat", typed);
        w.create();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QCOMPARE(w.labelText("statusMessage"), said);
        QCOMPARE(w.objectNames().last(), said.section(u'"', 1, 1));
    }

    void theBarEndsAtTheNumberOfFootprintCells() {
        CubeWindow w;
        w.fillWorkedCube();
        for (const char* name : {"kub_x", "kub_z", "kub_l", "kub_b"}) w.type(name, QStringLiteral("10"));
        w.create(); // X and Z 5 ... 15: all four cells of the 2 x 2 grid
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        QCOMPARE(w.progress()->maximum(), 4);
        QCOMPARE(w.progress()->value(), 4);
        for (std::int32_t k = 1; k <= 4; ++k) QCOMPARE(w.window.collisionFile()->CellReferenceCounts[k], 1);
    }

    void writesTheMaterialPickedFromTheList() {
        CubeWindow w;
        w.fillWorkedCube();
        w.materials()->setCurrentIndex(12); // the second "Empty"
        w.create();
        QCOMPARE(int(w.lastCubeRecord()[3]), 12);
        w.action("kubp")->trigger(); // keeps the material for the next cube
        w.fillWorkedCube();
        w.materials()->setCurrentIndex(45);
        w.create();
        QCOMPARE(int(w.lastCubeRecord()[3]), 45);
    }

    // Under C.UTF-8 a level of Cyrillic names takes a Cyrillic name in their page.
    void writesTheNameInTheCodePageOfTheFilesNames() {
        test::FileSpec fixture = test::WorkedExample();
        fixture.names = {"\xF1\xF2\xE5\xED\xE0_3"}; // "стена_3" in windows-1251
        CubeWindow w(fixture);
        w.fillWorkedCube();
        w.type("imyat", QStringLiteral("дом"));
        w.create();
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.messages.join('\n')));
        const auto now = test::ReadFile(w.path);
        const auto expected = WithWorkedCube(w.original, "\xE4\xEE\xEC");
        QVERIFY2(now == expected, FirstDifference(now, expected).constData());
        QCOMPARE(w.objectNames().back(), QStringLiteral("дом"));
    }

    void refusesWhatItCannotInsert_data() {
        QTest::addColumn<QByteArray>("problem");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty box") << QByteArray("empty box") << QStringLiteral("The Height box is empty");
        QTest::newRow("empty name") << QByteArray("empty name") << QStringLiteral("Type a name");
        QTest::newRow("no material") << QByteArray("no material") << QStringLiteral("Pick a material");
        QTest::newRow("typed material") << QByteArray("typed material") << QStringLiteral("Pick a material");
        QTest::newRow("typed over a pick") << QByteArray("typed over a pick") << QStringLiteral("Pick a material");
        QTest::newRow("not a number") << QByteArray("not a number")
                                      << QStringLiteral("The Width box does not hold a number");
        QTest::newRow("two commas") << QByteArray("two commas") << QStringLiteral("The X box does not hold a number");
        QTest::newRow("255 characters") << QByteArray("255 characters")
                                        << QStringLiteral("The Y box holds 255 characters");
        QTest::newRow("name outside the code page")
            << QByteArray("name outside the code page")
            << QStringLiteral("the character \"ж\" has no place in the code page windows-1252 chosen for this file");
        QTest::newRow("changed by another program")
            << QByteArray("changed") << QStringLiteral("changed on disk by another program");
        QTest::newRow("write fails") << QByteArray("write fails") << QStringLiteral("is unchanged");
        QTest::newRow("full cell") << QByteArray("full cell") << QStringLiteral("is unchanged");
    }

    void refusesWhatItCannotInsert() {
        QFETCH(QByteArray, problem);
        QFETCH(QString, said);
        test::FileSpec fixture = test::WorkedExample();
        if (problem == "full cell")
            fixture.cells = {std::vector<std::uint32_t>(5000, layout::EncodeReference(0, 0x81))};
        CubeWindow w(fixture);
        w.fillWorkedCube();
        if (problem == "empty box") w.type("kub_h", QString());
        if (problem == "empty name") w.type("imyat", QString());
        if (problem == "no material") w.materials()->setCurrentIndex(-1);
        if (problem == "typed material") {
            w.materials()->setCurrentIndex(-1);
            QTest::keyClicks(w.materials()->lineEdit(), QStringLiteral("Asphalt"));
        }
        if (problem == "typed over a pick") QTest::keyClicks(w.materials()->lineEdit(), QStringLiteral("x"));
        if (problem == "not a number") w.type("kub_b", QStringLiteral("four"));
        if (problem == "two commas") w.type("kub_x", QStringLiteral("1,2,3"));
        if (problem == "255 characters") w.type("kub_y", QString(255, u'1'));
        if (problem == "name outside the code page") w.type("imyat", QStringLiteral("aж"));
        if (problem == "changed") test::ChangeBehindOurBack(w.path);
        if (problem == "write fails") w.fs.failWrites = true;
        const auto before = test::ReadFile(w.path);
        const QStringList shown = w.snapshot();
        QSignalSpy changed(&w.window, &ui::MainWindow::fileChanged);
        w.create();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages[0].contains(said), qPrintable(w.dialogs.messages[0]));
        QVERIFY(test::ReadFile(w.path) == before);
        QCOMPARE(w.snapshot(), shown);
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_MAIN(CubePanelTest)
#include "CubePanelTest.moc"
