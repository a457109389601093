// The grid map opened from the editor's "Find" menu: a
// click on the map searches exactly as typing the point and pressing "Find".
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <charconv>
#include <utility>

#include "tests/support/FileBuilder.h"
#include "tests/ui/GridMapTestApp.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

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
    EXPECT_EQ(lists(), (QStringList{"kkx: ( ) Клип.№ 1, ( ) Клип.№ 2", "kk80: ( ) Клип.№ 1", "kk81: ",
                                    "kk82: ", "kk83: ", "kk84: ( ) Клип.№ 1"}));
}

} // namespace
} // namespace velkar::ui
