/*
 * Tests the grid map window on its own: each test builds a small collision file with the test file
 * builder, writes it to a temporary path, loads it and hands it to a fresh GridMapWindow. The
 * fixture takes the shared test application before it constructs the window. Tests drive the view
 * with synthetic mouse, wheel, key and leave events. They then check the three status texts (file,
 * cursor, picked) and the pointPicked and cubePicked signals. The last test checks CornerLabelBox
 * placement against a table of cases.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <fstream>

#include "model/CollisionFileLoader.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/GridMapTestApp.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

using layout::CollisionKind;

// The worked example with its cube count raised to 2. The file is written to disk because the
// window reads the cubes back from the file's path, as the next test shows by appending to that
// path.
std::string FileWithTwoCubes() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts[layout::Index(CollisionKind::Cube)] = 2;
    return test::WriteTempFile(test::BuildFile(fixture));
}

class GridMapWindowTest : public testing::Test {
protected:
    // Declared before the window on purpose: members are initialised in declaration order, so the
    // QApplication exists before any widget is built. Swapping the two lines would construct a
    // widget with no application.
    QApplication& app_ = test::GridMapTestApp();
    GridMapWindow window;
};

TEST_F(GridMapWindowTest, IsANonModalResizableWindowOfItsOwn) {
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowTitle(), "Grid map");
    EXPECT_EQ(window.objectName(), "GridMap");
    // Unequal minimum and maximum sizes mean the user can resize the window.
    EXPECT_NE(window.minimumSize(), window.maximumSize());
}

TEST_F(GridMapWindowTest, ReadsTheCubesOfTheShownFileFromDisk) {
    const std::string path = FileWithTwoCubes();
    // The file is loaded once and kept in memory, so the second showFile below works from bytes
    // that no longer match what is on disk.
    const CollisionFile file = LoadCollisionFile(path);
    window.showFile(file);
    EXPECT_EQ(window.view()->cubeCount(), 2u);
    EXPECT_TRUE(window.fileText().contains("2 × 2 cells, 2 cubes")) << window.fileText().toStdString();

    // Another program changed the file: the grid is still drawn, and the status says why the cubes are not.
    std::ofstream(path, std::ios::app) << "more";
    // The loaded file is unchanged but the path now has extra bytes. The view keeps the grid and
    // drops the cubes, leaving zero cubes with the file still shown.
    window.showFile(file);
    EXPECT_TRUE(window.view()->hasFile());
    EXPECT_EQ(window.view()->cubeCount(), 0u);
    EXPECT_TRUE(window.fileText().contains("changed on disk")) << window.fileText().toStdString();
}

TEST_F(GridMapWindowTest, AClickIsPassedOnAndTheCursorIsDescribed) {
    const CollisionFile file = LoadCollisionFile(FileWithTwoCubes());
    window.showFile(file);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(&window, &GridMapWindow::pointPicked);
    // World point (15, 15) lies in the far cell on both axes of the 2 × 2 grid, which the cursor
    // text numbers as cell 4.
    const QPoint cell4 = window.view()->worldToScreen(15, 15).toPoint(); // 2 x 2 cells of 10
    QTest::mouseMove(window.view(), cell4);
    EXPECT_TRUE(window.cursorText().startsWith("X: 15")) << window.cursorText().toStdString();
    EXPECT_TRUE(window.cursorText().endsWith("cell 4 (0 references)")) << window.cursorText().toStdString();
    QTest::mouseClick(window.view(), Qt::LeftButton, {}, cell4);
    ASSERT_EQ(picked.size(), 1);
    // The picked point goes through whole screen pixels, so x and z come back only to within 0.1
    // of 15.
    EXPECT_NEAR(picked[0][0].toFloat(), 15.0f, 0.1);
    EXPECT_NEAR(picked[0][1].toFloat(), 15.0f, 0.1);
}

TEST_F(GridMapWindowTest, KeyFFitsTheGridAgainAfterAZoom) {
    window.showFile(LoadCollisionFile(FileWithTwoCubes()));
    window.show();
    // The window must be active, not just exposed, because the key click below goes to the focused
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    GridMapView* view = window.view();
    // The screen position of the far grid corner (20, 20) under the fitted view, kept to compare
    // after the zoom.
    const QPointF fitted = view->worldToScreen(20, 20);
    const QPointF cursor(30, 40);
    // An angle delta of 480 is four standard wheel notches of 120, enough to change the mapping
    // measurably.
    QWheelEvent wheel(cursor, view->mapToGlobal(cursor), {}, QPoint(0, 480), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(view, &wheel);
    ASSERT_NE(view->worldToScreen(20, 20), fitted);
    QTest::keyClick(&window, Qt::Key_F);
    // Exact equality: fitting again must reproduce the first fitted mapping to the last bit, not
    // merely approximately.
    EXPECT_EQ(view->worldToScreen(20, 20), fitted);
}

// Two cubes at opposite corners of the 2 x 2 grid of step 10: one from 1 to
// 3, one from 15 to 19 on both axes.
CollisionFile TwoFarCubes(GridMapWindow& window) {
    CollisionFile file = LoadCollisionFile(test::WriteTempFile(test::BuildFile(test::WorkedExample())));
    // setFile takes the cube boxes directly, so these two boxes are drawn without reading any
    // cubes from disk.
    window.setFile(file, {{1, 1, 3, 3}, {15, 15, 19, 19}});
    return file;
}

TEST_F(GridMapWindowTest, CountsTheCubesDrawnInTheViewAsItZooms) {
    TwoFarCubes(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // When every cube is on screen the text says "2 cubes drawn" with no "of".
    EXPECT_TRUE(window.fileText().startsWith("2 × 2 cells, 2 cubes drawn")) << window.fileText().toStdString();
    GridMapView* view = window.view();
    // Zooming by 8 about the first cube at (2, 2) keeps it on screen and pushes the cube at 15…19
    // off, giving "1 of 2".
    view->zoomAbout(view->worldToScreen(2, 2), 8);
    EXPECT_TRUE(window.fileText().startsWith("2 × 2 cells, 1 of 2 cubes drawn")) << window.fileText().toStdString();
    // The pan shifts the view by the screen distance between world points (2, 2) and (10, 10),
    // leaving neither cube on screen.
    view->panBy(view->worldToScreen(2, 2) - view->worldToScreen(10, 10));
    EXPECT_TRUE(window.fileText().startsWith("2 × 2 cells, 0 of 2 cubes drawn")) << window.fileText().toStdString();
    window.fit();
    EXPECT_TRUE(window.fileText().startsWith("2 × 2 cells, 2 cubes drawn")) << window.fileText().toStdString();
}

TEST_F(GridMapWindowTest, APickedCubesTextGoesWhenThePointerLeavesTheCubeOrTheMap) {
    TwoFarCubes(window);
    // As the main window answers a pick.
    QObject::connect(&window, &GridMapWindow::cubePicked, &window,
                     [this](std::int32_t record) { window.showPickedText(QStringLiteral("cube %1").arg(record)); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GridMapView* view = window.view();
    const auto at = [view](double x, double z) { return view->worldToScreen(x, z).toPoint(); };
    // An ASSERT inside this lambda returns only from the lambda, not from the test, so the test
    // carries on after a failed pick.
    const auto pick = [&] {
        QTest::mouseMove(view, at(15, 17));
        QTest::mouseClick(view, Qt::LeftButton, {}, at(15, 17)); // on the second cube's outline
        ASSERT_EQ(window.pickedText(), "cube 1");
    };
    pick();
    // A move inside the picked cube keeps its text. A move over a cell with no cube clears it, and
    // the cursor line still describes the cell.
    QTest::mouseMove(view, at(17, 17)); // inside the cube
    EXPECT_EQ(window.pickedText(), "cube 1");
    QTest::mouseMove(view, at(12, 12)); // over an empty cell
    EXPECT_EQ(window.pickedText(), QString());
    EXPECT_TRUE(window.cursorText().endsWith("(0 references)")) << window.cursorText().toStdString();

    pick();
    // A synthetic Leave event stands for the pointer leaving the map. It must clear both the
    // picked text and the cursor text.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(window.pickedText(), QString());
    EXPECT_EQ(window.cursorText(), QString());
}

TEST_F(GridMapWindowTest, TheStatusTextsWrapInANarrowWindowRatherThanBeingCut) {
    TwoFarCubes(window);
    // At 260 pixels wide, the long picked text and the status lines cannot fit on one line and
    // must wrap.
    window.resize(260, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showPickedText(QStringLiteral("Cube \"a rather long object name\": X 1 … 3, Y 0 … 1, Z 1 … 3"));
    QTest::mouseMove(window.view(), window.view()->worldToScreen(12, 12).toPoint());
    QApplication::processEvents();
    for (const char* name : {"GridMapCursor", "GridMapFileInfo", "GridMapPicked"}) {
        SCOPED_TRACE(name);
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_TRUE(label->wordWrap());
        EXPECT_LE(label->geometry().right(), window.width());
        // The label is at least as tall as its wrapped text needs at its present width, so no
        // wrapped line is cut off at the bottom.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

// The box sits 6 units diagonally from the mark, e.g. below and right of (20, 20) at (26, 26), or
// above and left of (100, 50) at 100−6−60 = 34, 50−6−16 = 28. At x 190 there is no room on the
// right (190+6+60 > 200), so the box goes left to 124. A mark off the left edge is clamped to x 0.
TEST(CornerLabelBox, StaysBesideItsMarkAndInsideTheView) {
    struct Case {
        const char* what;
        QPointF mark;
        bool below;
        QRectF expected;
    };
    const QRectF area(0, 0, 200, 100);
    const QSizeF size(60, 16);
    const Case cases[] = {
        {"below and right, with room", {20, 20}, true, {26, 26, 60, 16}},
        {"above and left, with room", {100, 50}, false, {34, 28, 60, 16}},
        {"no room below: above", {190, 95}, true, {124, 73, 60, 16}},
        {"no room above: below", {20, 10}, false, {26, 16, 60, 16}},
        {"no room on either side: inside the top", {190, 10}, false, {124, 0, 60, 16}},
        {"mark off the left edge", {-30, 50}, true, {0, 56, 60, 16}},
    };
    // Streaming c.what names the failing case in the gtest message.
    for (const Case& c : cases) EXPECT_EQ(CornerLabelBox(size, c.mark, c.below, area), c.expected) << c.what;
}

} // namespace
} // namespace velkar::ui
