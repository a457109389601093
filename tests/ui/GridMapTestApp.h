#pragma once
// The application object the grid map tests draw with: made once, on the
// offscreen platform unless another one was asked for.
#include <QApplication>

#include <cstdlib>

namespace velkar::test {

inline QApplication& GridMapTestApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gridmap_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit, Qt's own statics (the test mouse among them)
    // may already be gone, and an application torn down after them crashes.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

} // namespace velkar::test
