/*
 * Drives the grid map widget at 400 x 300 over small generated collision files. Each cell must be
 * painted in its count's colour, and a click must send a point that LocateCell and the search put
 * in the clicked cell. A drag pans and the wheel zooms about the cursor. Showing an edited version
 * of the same file keeps the view and the highlight, outlines the new cube and recolours its
 * cells. Each test stores the file it shows in file_ before calling centreOf, which maps cell
 * bounds through the view.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "model/CollisionFileLoader.h"
#include "model/CubeRecords.h"
#include "search/CellLocator.h"
#include "search/CollisionSearch.h"
#include "tests/support/FileBuilder.h"
#include "tests/ui/GridMapTestApp.h"
#include "ui/gridmap/GridMapGeometry.h"
#include "ui/gridmap/GridMapView.h"

namespace velkar::ui {
namespace {

using layout::CollisionKind;

constexpr std::uint32_t kMesh = 0x00000000u;
// The reference's offset is 32 bytes per record, combined with the cube code.
std::uint32_t CubeRef(std::uint32_t r) { return layout::EncodeReference(32 * r, layout::kCubeCode); }

// A 4 x 3 grid of 2-unit cells from (0, 0) whose cells hold `counts` references.
test::FileSpec GridWithCounts(const std::vector<int>& counts, int cubes = 0) {
    test::FileSpec fixture;
    fixture.names = {"a"};
    fixture.cellsX = 4;
    fixture.cellsZ = 3;
    fixture.stepX = fixture.stepZ = 2;
    fixture.clipMaxX = 8;
    fixture.clipMaxZ = 6;
    fixture.counts[layout::Index(CollisionKind::Mesh4ds)] = 1;
    fixture.counts[layout::Index(CollisionKind::Cube)] = cubes;
    for (int n : counts) fixture.cells.push_back(std::vector<std::uint32_t>(static_cast<std::size_t>(n), kMesh));
    return fixture;
}

struct Shown {
    CollisionFile file;
    std::vector<CubeBoxXZ> cubes;
};
// The cube boxes are read from the same bytes that were parsed, so they match file.
Shown Parse(const test::FileSpec& fixture) {
    auto bytes = test::BuildFile(fixture);
    Shown s{ParseCollisionFile(bytes), {}};
    s.cubes = ReadCubeBoxes(s.file, bytes);
    return s;
}

class GridMapViewTest : public testing::Test {
protected:
    // A fixed size makes the screen positions of the world points the same on every run.
    GridMapViewTest() { view.resize(400, 300); }
    void show(const Shown& s) { view.setFile(s.file, s.cubes); }
    QImage picture() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QPoint at(double x, double z) { return view.worldToScreen(x, z).toPoint(); }
    QPoint centreOf(std::int32_t k) {
        const WorldRect r = CellWorldRect(file_, k);
        return at((r.minX + r.maxX) / 2, (r.minZ + r.maxZ) / 2);
    }
    // Whether a pixel within one of `p` has the colour `c`.
    static bool Near(const QImage& image, QPoint p, QRgb c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(p + QPoint(dx, dy)) == c) return true;
        return false;
    }
    // Declared before view, so the application exists before the widget is built.
    QApplication& app_ = test::GridMapTestApp();
    GridMapView view;
    CollisionFile file_;
};

TEST_F(GridMapViewTest, EachCellIsDrawnInTheColourOfItsCount) {
    for (const auto& counts : {std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12},
                               std::vector<int>{0, 1, 3, 7, 15, 31, 63, 127, 200, 2, 0, 90}}) {
        const Shown s = Parse(GridWithCounts(counts));
        file_ = s.file;
        show(s);
        const QImage image = picture();
        const GridMapColourScale& scale = view.colourScale();
        // The scale is built from the largest count among the cells shown.
        EXPECT_EQ(scale.maxCount(), *std::max_element(counts.begin(), counts.end()));
        for (std::int32_t k = 1; k <= 12; ++k) {
            const int n = counts[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(image.pixel(centreOf(k)), scale.colourFor(n)) << "cell " << k << " with " << n;
        }
        // Rows run upwards: cell 1 is drawn at the bottom left, cell 12 at the top right.
        EXPECT_GT(centreOf(1).y(), centreOf(12).y());
        EXPECT_LT(centreOf(1).x(), centreOf(12).x());
    }
}

TEST_F(GridMapViewTest, AClickOnACellSendsAPointTheSearchFindsInThatCell) {
    test::FileSpec fixture = GridWithCounts({1, 2, 0, 3, 1, 1, 0, 2, 4, 1, 1, 5});
    // Steps and bounds that floats cannot hold exactly, so any rounding in the picked point shows
    // as the wrong cell.
    fixture.clipMinX = 0.1f; // bounds that floats cannot hold exactly
    fixture.clipMinZ = -7.3f;
    fixture.stepX = 0.3f;
    fixture.stepZ = 1.7f;
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    file_ = LoadCollisionFile(path);
    view.setFile(file_, {});
    QSignalSpy picked(&view, &GridMapView::pointPicked);
    for (std::int32_t k = 1; k <= 12; ++k) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(k));
        ASSERT_EQ(picked.size(), k);
        // pointPicked carries X then Z as its first two arguments.
        const float x = picked.back()[0].toFloat(), z = picked.back()[1].toFloat();
        EXPECT_EQ(LocateCell(file_, x, z), k) << x << ", " << z;
        // The search at the sent point lists what the cell holds.
        const SearchResult found = FindCollisionsAtPoint(file_, x, z);
        EXPECT_EQ(found.Cell, k);
        EXPECT_EQ(static_cast<int>(found.Lists[layout::Index(CollisionKind::Mesh4ds)].Entries.size()),
                  file_.CellReferenceCounts[static_cast<std::size_t>(k)]);
    }
}

TEST_F(GridMapViewTest, ADragPansWithoutPickingAndTheWheelZoomsAboutTheCursor) {
    const Shown s = Parse(GridWithCounts({1}));
    file_ = s.file;
    show(s);
    QSignalSpy picked(&view, &GridMapView::pointPicked);
    const QPointF world = view.screenToWorld(QPointF(100, 100));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(130, 120));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(130, 120));
    EXPECT_EQ(picked.size(), 0);
    // After a 30, 20 pixel drag, the world point grabbed at 100, 100 sits exactly under the
    // released cursor, and no pick is sent.
    EXPECT_NEAR(view.worldToScreen(world.x(), world.y()).x(), 130, 1e-6);
    EXPECT_NEAR(view.worldToScreen(world.x(), world.y()).y(), 120, 1e-6);

    const QPointF cursor(250, 80);
    const QPointF under = view.screenToWorld(cursor);
    const double before = view.worldToScreen(1, 0).x() - view.worldToScreen(0, 0).x();
    // An angle delta of 240 upwards must double the pixels per world unit, while the world point
    // under the cursor stays at 250, 80.
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), {}, QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.worldToScreen(1, 0).x() - view.worldToScreen(0, 0).x(), 2 * before, 1e-9);
    EXPECT_NEAR(view.worldToScreen(under.x(), under.y()).x(), cursor.x(), 1e-6);
    EXPECT_NEAR(view.worldToScreen(under.x(), under.y()).y(), cursor.y(), 1e-6);
}

TEST_F(GridMapViewTest, AfterAnInsertionTheNewCubeIsOutlinedAndItsCellsRecoloured) {
    const std::vector<int> counts{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const Shown before = Parse(GridWithCounts(counts, 1));
    file_ = before.file;
    show(before);
    // The highlight is set before the edited file is shown, to check that it survives the change.
    view.setHighlightedCell(12);
    const QPointF corner = view.worldToScreen(0, 0);

    // The builder gives cube 1 the footprint X 1 ... 4, Z 2 ... 5: cells of columns 1 - 3, rows 2 - 3.
    test::FileSpec fixture = GridWithCounts(counts, 2);
    // Row 2 holds cells 5 to 8 and row 3 holds cells 9 to 12, so columns 1 to 3 of those rows are
    // these six cells, each gaining a reference to cube 1.
    const std::vector<std::int32_t> footprint{5, 6, 7, 9, 10, 11};
    for (std::int32_t k : footprint) fixture.cells[static_cast<std::size_t>(k - 1)].push_back(CubeRef(1));
    const Shown after = Parse(fixture);
    ASSERT_EQ(after.cubes.size(), 2u);
    const QImage old = picture();
    file_ = after.file;
    show(after);
    const QImage now = picture();

    // Both versions are parsed from fixtures with the same FilePath, so the view counts them as
    // the same file and keeps pan, zoom and highlight.
    EXPECT_EQ(view.worldToScreen(0, 0), corner) << "the same file keeps its view";
    EXPECT_EQ(view.highlightedCell(), 12);
    // Cube 0 stands at X 0 ... 3, Z 2 ... 5: sample where only the new cube has an edge.
    for (QPoint edge : {at(1, 3.5), at(4, 3.5), at(3.5, 2), at(3.5, 5)}) {
        EXPECT_FALSE(Near(old, edge, GridMapView::kCubeColour)) << edge.x() << ", " << edge.y();
        EXPECT_TRUE(Near(now, edge, GridMapView::kCubeColour)) << edge.x() << ", " << edge.y();
    }
    const GridMapColourScale& scale = view.colourScale();
    for (std::int32_t k = 1; k <= 12; ++k) {
        const int n = after.file.CellReferenceCounts[static_cast<std::size_t>(k)];
        const bool inFootprint = std::count(footprint.begin(), footprint.end(), k) > 0;
        EXPECT_EQ(n, counts[static_cast<std::size_t>(k - 1)] + (inFootprint ? 1 : 0));
        // Sample beside the centre, off the outline that crosses cell 6's and 10's middle.
        const QPoint p = centreOf(k) + QPoint(3, 3);
        EXPECT_EQ(now.pixel(p), scale.colourFor(n)) << "cell " << k;
        if (inFootprint) {
            EXPECT_NE(now.pixel(p), old.pixel(p)) << "cell " << k;
        }
    }
}

TEST_F(GridMapViewTest, TheSearchedCellIsOutlinedUntilAnotherFileIsShown) {
    const Shown s = Parse(GridWithCounts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    file_ = s.file;
    show(s);
    // (2 - 1) * 4 + 3 = 7.
    const WorldRect r = CellWorldRect(file_, 7); // column 3, row 2
    const QPoint left = at(r.minX, (r.minZ + r.maxZ) / 2), top = at((r.minX + r.maxX) / 2, r.maxZ);
    EXPECT_FALSE(Near(picture(), left, GridMapView::kHighlightColour));
    view.setHighlightedCell(7);
    const QImage marked = picture();
    EXPECT_TRUE(Near(marked, left, GridMapView::kHighlightColour));
    EXPECT_TRUE(Near(marked, top, GridMapView::kHighlightColour));
    // The grid has 12 cells, so 13 clears the highlight instead of setting it.
    view.setHighlightedCell(13); // past the last cell
    EXPECT_EQ(view.highlightedCell(), std::nullopt);

    view.setHighlightedCell(7);
    const Shown other = Parse(GridWithCounts({0, 1}));
    CollisionFile moved = other.file;
    // A different path makes this another file, which drops the highlight.
    moved.FilePath = "/elsewhere/tree.klz";
    view.setFile(moved, {});
    EXPECT_EQ(view.highlightedCell(), std::nullopt);
}

TEST_F(GridMapViewTest, ATinyCubeGoesToTheDensityLayerAndABigOneIsOutlined) {
    Shown shown = Parse(GridWithCounts({1, 2, 0, 3, 1, 1, 0, 2, 4, 1, 1, 5}));
    // The tiny cube spans 0.05 units at X 1 and Z 1. The big one spans X 4.5 to 7.5 and Z 1.5 to
    // 4.5.
    shown.cubes = {{1, 1, 1.05f, 1.05f}, {4.5f, 1.5f, 7.5f, 4.5f}};
    file_ = shown.file;
    show(shown);
    ASSERT_FALSE(view.outlined(0));
    ASSERT_TRUE(view.outlined(1));
    const QImage withCubes = picture();
    // The same file without cubes gives the plain shading to compare against.
    view.setFile(shown.file, {});
    const QImage shading = picture();

    // The tiny cube tints its pixel without hiding the cell's colour; the big one's border is the cube colour.
    const QPoint tiny = at(1.025, 1.025);
    const QRgb tinted = withCubes.pixel(tiny), under = shading.pixel(tiny);
    // The pixel the layer sets for a world point: the one the point falls in.
    auto pixelAt = [&](double x, double z) {
        const QPointF p = view.worldToScreen(x, z);
        return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    };
    EXPECT_NE(tinted, under);
    EXPECT_NE(tinted, GridMapView::kCubeColour);
    // The tint moves the pixel's green channel less than the cube colour would, so the cell's
    // colour still shows through.
    EXPECT_LT(std::abs(qGreen(tinted) - qGreen(under)), std::abs(qGreen(GridMapView::kCubeColour) - qGreen(under)));
    EXPECT_EQ(withCubes.pixel(pixelAt(4.5, 3)), GridMapView::kCubeColour);
    EXPECT_EQ(withCubes.pixel(at(6, 3)), shading.pixel(at(6, 3))) << "inside an outline the shading shows";

    // Clicks pick the outlined cube by its border, never the tiny one.
    show(shown);
    // Two pixels to the right of the big cube's left border still picks that cube.
    EXPECT_EQ(view.cubeAt(at(4.5, 3) + QPointF(2, 0)), 1);
    EXPECT_EQ(view.cubeAt(at(6, 3)), std::nullopt);
    EXPECT_EQ(view.cubeAt(at(1.025, 1.025)), std::nullopt);

    // Close enough, the tiny cube is outlined too.
    view.zoomAbout(at(1.025, 1.025), 200);
    EXPECT_TRUE(view.outlined(0));
    EXPECT_EQ(view.cubeAt(at(1, 1.025)), 0);
}

} // namespace
} // namespace velkar::ui
