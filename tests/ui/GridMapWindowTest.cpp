#include <gtest/gtest.h>

#include <QAction>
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

std::string FileWithTwoCubes() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts[layout::Index(CollisionKind::Cube)] = 2;
    return test::WriteTempFile(test::BuildFile(fixture));
}

class GridMapWindowTest : public testing::Test {
protected:
    QApplication& app_ = test::GridMapTestApp();
    GridMapWindow window;
};

TEST_F(GridMapWindowTest, IsANonModalResizableWindowOfItsOwn) {
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowTitle(), "Grid map");
    EXPECT_EQ(window.objectName(), "GridMap");
    EXPECT_NE(window.minimumSize(), window.maximumSize());
}

TEST_F(GridMapWindowTest, ReadsTheCubesOfTheShownFileFromDisk) {
    const std::string path = FileWithTwoCubes();
    const CollisionFile file = LoadCollisionFile(path);
    window.showFile(file);
    EXPECT_EQ(window.view()->cubeCount(), 2u);
    EXPECT_TRUE(window.fileText().contains("2 × 2 cells, 2 cubes")) << window.fileText().toStdString();

    // Another program changed the file: the grid is still drawn, and the status says why the cubes are not.
    std::ofstream(path, std::ios::app) << "more";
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
    const QPoint cell4 = window.view()->worldToScreen(15, 15).toPoint(); // 2 x 2 cells of 10
    QTest::mouseMove(window.view(), cell4);
    EXPECT_TRUE(window.cursorText().startsWith("X: 15")) << window.cursorText().toStdString();
    EXPECT_TRUE(window.cursorText().endsWith("cell 4 (0 references)")) << window.cursorText().toStdString();
    QTest::mouseClick(window.view(), Qt::LeftButton, {}, cell4);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_NEAR(picked[0][0].toFloat(), 15.0f, 0.1);
    EXPECT_NEAR(picked[0][1].toFloat(), 15.0f, 0.1);
}

TEST_F(GridMapWindowTest, KeyFFitsTheGridAgainAfterAZoom) {
    window.showFile(LoadCollisionFile(FileWithTwoCubes()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    GridMapView* view = window.view();
    const QPointF fitted = view->worldToScreen(20, 20);
    const QPointF cursor(30, 40);
    QWheelEvent wheel(cursor, view->mapToGlobal(cursor), {}, QPoint(0, 480), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(view, &wheel);
    ASSERT_NE(view->worldToScreen(20, 20), fitted);
    QTest::keyClick(&window, Qt::Key_F);
    EXPECT_EQ(view->worldToScreen(20, 20), fitted);
}

} // namespace
} // namespace velkar::ui
