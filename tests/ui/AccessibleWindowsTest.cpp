// What a screen reader finds in the windows beside the main one: their roles
// and the names of their parts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QStatusBar>

#include "tests/ui/GridMapTestApp.h"
#include "ui/BlankedRecordsWindow.h"
#include "ui/ReloadBar.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

QString SpokenName(QObject* object) {
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(object);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

class AccessibleWindowsTest : public testing::Test {
protected:
    QApplication& app_ = test::GridMapTestApp();
};

TEST_F(AccessibleWindowsTest, TheMapAndTheBlankedRecordsAreWindows) {
    GridMapWindow map;
    BlankedRecordsWindow blanked(nullptr);
    for (QWidget* window : {static_cast<QWidget*>(&map), static_cast<QWidget*>(&blanked)}) {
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
    for (QLabel* label : map.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^GridMap"))))
        EXPECT_FALSE(SpokenName(label).isEmpty()) << label->objectName().toStdString();
}

TEST_F(AccessibleWindowsTest, TheReloadStripAndEachOfItsControlsAreNamed) {
    ReloadBar strip(nullptr);
    strip.setFileName(QStringLiteral("tree.klz"));
    EXPECT_FALSE(SpokenName(&strip).isEmpty());
    const QList<QAbstractButton*> controls = strip.findChildren<QAbstractButton*>();
    ASSERT_FALSE(controls.isEmpty());
    for (QAbstractButton* control : controls)
        EXPECT_FALSE(SpokenName(control).isEmpty()) << control->objectName().toStdString();
}

} // namespace
} // namespace velkar::ui
