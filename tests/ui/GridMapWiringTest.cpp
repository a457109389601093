// The grid map opened from the editor's "Find" menu: a
// click on the map searches exactly as typing the point and pressing "Find".
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <charconv>
#include <utility>

#include "model/CubeRecords.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/GridMapTestApp.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

using layout::CollisionKind;

class OpenOnly : public UserDialogs {
public:
    std::optional<QString> path;
    QStringList told;
    std::optional<QString> askOpenPath(const QString&) override { return path; }
    void tell(const QString&, const QString& message) override { told << message; }
};

std::uint32_t Ref(std::uint8_t code, std::uint32_t offset) { return layout::EncodeReference(offset, code); }

// 4 x 4 cells of 0.3 x 1.7 from (0.1, -7.3): bounds that floats cannot hold
// exactly, so that a point written as text could land in a neighbour.
std::string Level() {
    test::FileSpec fixture;
    fixture.names = {"a", "b"};
    fixture.cellsX = fixture.cellsZ = 4;
    fixture.clipMinX = 0.1f;
    fixture.clipMinZ = -7.3f;
    fixture.stepX = 0.3f;
    fixture.stepZ = 1.7f;
    fixture.counts = {2, 1, 2, 1, 1, 1};
    fixture.cells.resize(16);
    fixture.cells[5] = {Ref(0x00, 0), Ref(0x81, 32), Ref(0x83, 0)};
    fixture.cells[6] = {Ref(0x81, 0)};
    fixture.cells[9] = {Ref(0x00, 32), Ref(0x00, 0), Ref(0x84, 0), Ref(0x80, 0)};
    return test::WriteTempFile(test::BuildFile(fixture));
}

// Opens the level and chooses "Find" > "Grid map", as a user would.
GridMapWindow& OpenMap(MainWindow& main, OpenOnly& dialogs) {
    dialogs.path = QString::fromStdString(Level());
    main.openFileFromDialog();
    main.findChild<QAction*>("gridmap")->trigger();
    return *main.gridMap();
}

class GridMapWiringTest : public testing::Test {
protected:
    GridMapWiringTest() { map.resize(700, 500); }
    QLineEdit* box(const char* name) { return main.findChild<QLineEdit*>(name); }
    // The six lists' entries, kkx to kk84.
    QStringList lists() {
        QStringList all;
        for (const char* name : {"kkx", "kk80", "kk81", "kk82", "kk83", "kk84"}) {
            auto* list = main.findChild<QListWidget*>(name);
            QStringList entries;
            for (int r = 0; r < list->count(); ++r) entries << list->item(r)->text();
            all << QString::fromLatin1(name) + ": " + entries.join(", ");
        }
        return all;
    }

    QApplication& app_ = test::GridMapTestApp();
    OpenOnly dialogs;
    MainWindow main{&dialogs};
    GridMapWindow& map = OpenMap(main, dialogs);
};

TEST_F(GridMapWiringTest, AClickSearchesAsTypingThePointDoes) {
    ASSERT_TRUE(map.view()->hasFile());
    EXPECT_EQ(map.view()->cubeCount(), 2u);
    QSignalSpy picked(&map, &GridMapWindow::pointPicked);
    for (std::int32_t k : {6, 7, 10, 1, 16}) {
        const WorldRect r = CellWorldRect(*main.collisionFile(), k);
        const QPoint centre = map.view()->worldToScreen((r.minX + r.maxX) / 2, (r.minZ + r.maxZ) / 2).toPoint();
        QTest::mouseClick(map.view(), Qt::LeftButton, {}, centre);
        ASSERT_EQ(picked.size(), 1);
        const float x = picked[0][0].toFloat(), z = picked[0][1].toFloat();
        picked.clear();

        EXPECT_FALSE(main.findChild<QWidget*>("Frame6")->isHidden());
        EXPECT_EQ(box("xxxx")->text().toFloat(), x) << box("xxxx")->text().toStdString();
        EXPECT_EQ(box("zzzz")->text().toFloat(), z) << box("zzzz")->text().toStdString();
        EXPECT_EQ(main.lastSearchCell(), k);
        EXPECT_EQ(map.view()->highlightedCell(), k);
        const QStringList clicked = lists();

        // The user types the point as the map's status line shows it and presses "Find".
        for (auto [name, v] : {std::pair{"xxxx", x}, std::pair{"zzzz", z}}) {
            char text[32];
            *std::to_chars(text, text + sizeof text - 1, v).ptr = 0;
            box(name)->clear();
            QTest::keyClicks(box(name), text);
        }
        main.findAtTypedPoint();
        EXPECT_EQ(main.lastSearchCell(), k);
        EXPECT_EQ(lists(), clicked) << "cell " << k;
    }
    EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
    // Cell 10 holds two 4ds references, a cylinder and a rotational cube.
    const WorldRect r = CellWorldRect(*main.collisionFile(), 10);
    QTest::mouseClick(map.view(), Qt::LeftButton, {},
                      map.view()->worldToScreen((r.minX + r.maxX) / 2, (r.minZ + r.maxZ) / 2).toPoint());
    EXPECT_EQ(lists(), (QStringList{"kkx: ( ) Клип.№ 1, ( ) Клип.№ 2", "kk80: ( ) Клип.№ 1",
                                    "kk81: ", "kk82: ", "kk83: ", "kk84: ( ) Клип.№ 1"}));
}

// 2 x 2 cells of 10 from the origin and three cubes named north, south and
// east, X from r to r + 3 and Z from 2 to 5 (the builder's boxes); cell 1
// lists cube 1, cell 4 a mesh.
std::string LevelWithCubes() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"north", "south", "east"};
    fixture.counts[layout::Index(CollisionKind::Cube)] = 3;
    fixture.counts[layout::Index(CollisionKind::Mesh4ds)] = 1;
    fixture.cells = {{Ref(0x81, 32)}, {}, {}, {Ref(0x00, 0)}};
    return test::WriteTempFile(test::BuildFile(fixture));
}

class GridMapCubesTest : public testing::Test {
protected:
    GridMapCubesTest() {
        dialogs.path = QString::fromStdString(LevelWithCubes());
        main.openFileFromDialog();
        main.findChild<QAction*>("gridmap")->trigger();
        map = main.gridMap();
        map->resize(700, 500);
    }
    QPoint screen(double x, double z) { return map->view()->worldToScreen(x, z).toPoint(); }
    // What a map opened afresh on the present file shows.
    void expectSameAsAFullRead(const char* after) {
        GridMapWindow fresh;
        fresh.showFile(*main.collisionFile());
        const GridMapCubeIndex& followed = map->view()->cubes();
        EXPECT_EQ(followed.records(), fresh.view()->cubes().records()) << after;
        EXPECT_EQ(followed.drawnCount(), fresh.view()->cubes().drawnCount()) << after;
        std::vector<std::int32_t> a, b;
        const WorldRect all{-100, -100, 100, 100};
        followed.query(all, a);
        fresh.view()->cubes().query(all, b);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << after;
        EXPECT_EQ(map->view()->shading().image, fresh.view()->shading().image) << after;
        EXPECT_EQ(map->fileText(), fresh.fileText()) << after;
    }

    QApplication& app_ = test::GridMapTestApp();
    OpenOnly dialogs;
    MainWindow main{&dialogs};
    GridMapWindow* map = nullptr;
};

TEST_F(GridMapCubesTest, AClickOnAnOutlineSelectsTheCubesNameAndKeepsTheSearchedCell) {
    QSignalSpy picked(map, &GridMapWindow::pointPicked);
    QTest::mouseClick(map->view(), Qt::LeftButton, {}, screen(15, 15));
    ASSERT_EQ(picked.size(), 1);
    ASSERT_EQ(main.lastSearchCell(), 4);

    // The right edge of cube 2 (east), between its top and bottom; cube 1's edge lies one unit to the left.
    ASSERT_TRUE(map->view()->outlined(2));
    QTest::mouseClick(map->view(), Qt::LeftButton, {}, screen(5, 3.5) + QPoint(1, 0));
    EXPECT_EQ(picked.size(), 1) << "an outline picks the cube, not a point";
    const QModelIndex current = main.findChild<QListView*>("List1")->currentIndex();
    EXPECT_EQ(current.row(), 2);
    EXPECT_EQ(current.data().toString(), "east");
    EXPECT_TRUE(map->pickedText().contains("east")) << map->pickedText().toStdString();
    EXPECT_TRUE(map->pickedText().contains("X 2 … 5")) << map->pickedText().toStdString();
    EXPECT_EQ(main.lastSearchCell(), 4);
    EXPECT_EQ(map->view()->highlightedCell(), 4);

    // Inside a cube, away from every outline, a click searches as before.
    QTest::mouseClick(map->view(), Qt::LeftButton, {}, screen(1.5, 3.5) + QPoint(0, 0));
    EXPECT_EQ(picked.size(), 2);
    EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

// A cube whose object has no name is told by its record, numbered from 0 as
// everywhere else (the Change cube panel, klztool, the history).
TEST_F(GridMapCubesTest, ACubeWithoutANameIsToldByItsRecordNumber) {
    const CubeRecordBox unnamed{99, false, 2, 0, 2, 5, 1, 5};
    emit map->cubePicked(1, unnamed);
    EXPECT_TRUE(map->pickedText().startsWith("Cube record 1 (object 99, no name): "))
        << map->pickedText().toStdString();
}

TEST_F(GridMapCubesTest, FollowingDeleteRestoreAndInsertEqualsAFullRead) {
    expectSameAsAFullRead("open");
    main.findAtPoint(5, 5); // cell 1 lists cube 1
    auto* cubes = main.findChild<QListWidget*>("kk81");
    ASSERT_EQ(cubes->count(), 1);
    cubes->setCurrentRow(0);
    main.applyClipAction(CollisionKind::Cube, ClipAction::Delete);
    EXPECT_EQ(map->view()->cubeCount(), 2u);
    expectSameAsAFullRead("delete");
    main.applyClipAction(CollisionKind::Cube, ClipAction::Restore);
    EXPECT_EQ(map->view()->cubeCount(), 3u);
    expectSameAsAFullRead("restore");

    main.showCubePanel();
    for (auto [name, text] : {std::pair{"kub_x", "5"}, std::pair{"kub_z", "15"}, std::pair{"kub_l", "2"},
                              std::pair{"kub_b", "2"}, std::pair{"kub_h", "1"}, std::pair{"imyat", "added"}})
        main.findChild<QLineEdit*>(name)->setText(text);
    main.findChild<QComboBox*>("svoystvo")->setCurrentIndex(2);
    main.insertCube();
    ASSERT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
    EXPECT_EQ(map->view()->cubes().recordCount(), 4);
    EXPECT_EQ(map->view()->cubes().records().back().minX, 4);
    expectSameAsAFullRead("insert");
    EXPECT_EQ(map->view()->highlightedCell(), 1) << "the searched cell stays marked";
}

// The screen of the tests has no room beside the main window: the map comes
// over its right part, on the screen, and the main window stays where it was.
TEST_F(GridMapCubesTest, TheMapOpensOnTheScreenWithoutMovingTheMainWindow) {
    map->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.move(60, 40);
    main.show();
    const QRect before = main.frameGeometry();
    main.findChild<QAction*>("gridmap")->trigger();
    map = main.gridMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(main.frameGeometry(), before);
    const QRect room = main.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(map->geometry())) << "map " << map->geometry().x() << "+" << map->geometry().width();
    EXPECT_GT(map->geometry().right(), before.right() - 1) << "at the screen's right edge, over the main window";
}

} // namespace
} // namespace velkar::ui
