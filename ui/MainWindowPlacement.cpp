// Where the window lies and how big it is: remembered from one run to the
// next, and always on the screen.
#include <utility>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "ui/AboutPanel.h"
#include "ui/CubePanel.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/ScreenFit.h"

namespace velkar::ui {
namespace {

// Settings keys for the saved frame geometry and for the object names of the panels that were
// open.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kPanelsKey = QStringLiteral("window/panels");

} // namespace

// Uses the saved geometry when there is one that restores; otherwise it uses the default size,
// centred on the primary screen when one exists. FitOnScreen then runs in either case.
void MainWindow::restoreLayout() {
    const QSettings settings;
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    // An empty value means no geometry was saved, and a value that fails to restore is treated the
    // same way.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(defaultSize());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), defaultSize());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Only remembered here; reopenRememberedPanels opens them later.
    panelsToReopen_ = settings.value(kPanelsKey).toStringList();
    FitOnScreen(*this);
}

// Saves the geometry and the object names of the visible panels. reopenRememberedPanels matches
// those same names.
void MainWindow::closeEvent(QCloseEvent* event) {
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    QStringList open;
    for (const QWidget* panel : {static_cast<QWidget*>(cubePanel_), static_cast<QWidget*>(findPanel_),
                                 static_cast<QWidget*>(aboutPanel_), static_cast<QWidget*>(fileInfoPanel_)})
        if (panel->isVisible()) open << panel->objectName();
    settings.setValue(kPanelsKey, open);
    QMainWindow::closeEvent(event);
}

void MainWindow::reopenRememberedPanels() {
    // The list is emptied as it is taken, so a second call reopens nothing.
    const QStringList panels = std::exchange(panelsToReopen_, {});
    // The cube panel first: each of the others hides the rest of them.
    if (panels.contains(cubePanel_->objectName())) showCubePanel();
    if (panels.contains(findPanel_->objectName())) showFindPanel();
    if (panels.contains(aboutPanel_->objectName())) showAboutPanel();
    if (panels.contains(fileInfoPanel_->objectName())) showFileInfoPanel();
}

} // namespace velkar::ui
