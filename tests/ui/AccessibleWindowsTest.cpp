// What a screen reader finds in the windows beside the main one: their roles
// and the names of their parts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QStatusBar>

#include "search/BlankedRecordJournal.h"
#include "tests/ui/GridMapTestApp.h"
#include "ui/BlankedRecordsWindow.h"
#include "ui/ReloadBar.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

// A missing accessible interface gives an empty name, so the callers' emptiness checks also catch
// an object that isn't exposed at all.
QString SpokenName(QObject* object) {
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(object);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

class AccessibleWindowsTest : public testing::Test {
protected:
    // Building the member first makes the QApplication exist before any test body creates a
    // widget, which Qt requires.
    QApplication& app_ = test::GridMapTestApp();
};

TEST_F(AccessibleWindowsTest, TheMapAndTheBlankedRecordsAreWindows) {
    GridMapWindow map;
    BlankedRecordsWindow blanked(nullptr);
    for (QWidget* window : {static_cast<QWidget*>(&map), static_cast<QWidget*>(&blanked)}) {
        // Both windows share the loop, so the trace tells which one failed.
        SCOPED_TRACE(window->objectName().toStdString());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::Window);
        EXPECT_EQ(spoken->text(QAccessible::Name), window->windowTitle());
    }
    // A widget of the window keeps its own role.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(blanked.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
}

TEST_F(AccessibleWindowsTest, TheMapsCanvasAndStatusAreNamed) {
    GridMapWindow map;
    EXPECT_EQ(SpokenName(map.view()), "Grid map of the cells");
    auto* status = map.findChild<QStatusBar*>(QStringLiteral("GridMapStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(SpokenName(status), "Grid map status");
    // Only labels whose object name starts with GridMap are checked; if none match, the loop
    // checks nothing.
    for (QLabel* label : map.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^GridMap"))))
        EXPECT_FALSE(SpokenName(label).isEmpty()) << label->objectName().toStdString();
}

TEST_F(AccessibleWindowsTest, TheReloadStripAndEachOfItsControlsAreNamed) {
    ReloadBar strip(nullptr);
    strip.setFileName(QStringLiteral("tree.klz"));
    EXPECT_FALSE(SpokenName(&strip).isEmpty());
    // The strip must contain at least one button, so an empty list fails instead of passing the
    // loop unchecked.
    const QList<QAbstractButton*> controls = strip.findChildren<QAbstractButton*>();
    ASSERT_FALSE(controls.isEmpty());
    for (QAbstractButton* control : controls)
        EXPECT_FALSE(SpokenName(control).isEmpty()) << control->objectName().toStdString();
}

TEST_F(AccessibleWindowsTest, ABlankedRecordReadsAsTheFindPanelListedIt) {
    // This fixes the default locale, so the numbers in the expected text don't depend on the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
    // A Cube record whose object index is 2, and a Sphere record, which names no object.
    const std::vector<std::uint8_t> cube{0x81, 0, 0, 3, 2, 0, 0, 0};
    const ObjectNameLookup names = [](std::int32_t index) { return index == 2 ? QStringLiteral("wall1") : QString(); };
    struct Case {
        const char* what;
        BlankedRecord record;
        const char* expected;
    };
    // The expected texts pair the second fields 0, 32 and 64 with Cube records 0, 1 and 2, and 24
    // with Sphere record 1. The object part comes from the lookup when it gives a name, and
    // otherwise shows the index. A record with no listed entry reads as its kind and number only.
    const Case cases[] = {
        {"a cube with a name",
         {layout::CollisionKind::Cube, 64, cube, ListedEntry{12.5F, -3, 3}},
         "Клип.№ 3 in the \"Cube\" list at X 12.5, Z -3, object \"wall1\" (Cube record 2)"},
        {"a cube whose object has no name",
         {layout::CollisionKind::Cube, 0, {0x81, 0, 0, 3, 7, 0, 0, 0}, ListedEntry{0, 0, 1}},
         "Клип.№ 1 in the \"Cube\" list at X 0, Z 0, object 7 (Cube record 0)"},
        {"a sphere",
         {layout::CollisionKind::Sphere, 24, {}, ListedEntry{1, 2, 2}},
         "Клип.№ 2 in the \"Sphere\" list at X 1, Z 2 (Sphere record 1)"},
        {"not blanked from a search", {layout::CollisionKind::Cube, 32, cube, std::nullopt}, "Cube record 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(BlankedRecordText(c.record, names).toStdString(), c.expected) << c.what;
}

} // namespace
} // namespace velkar::ui
