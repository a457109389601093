/*
 * Registers, once, an accessibility factory that gives flagged top-level widgets a Window-role
 * interface. SpeakAsWindow sets the property that the factory checks.
 */
#include "ui/WindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace velkar::ui {
namespace {

constexpr char kSpokenAsWindow[] = "velkarSpokenAsWindow";

QAccessibleInterface* WindowInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning nullptr leaves the widget to Qt's other factories and its default interface.
    if (!widget || !widget->isWindow() || !widget->property(kSpokenAsWindow).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void SpeakAsWindow(QWidget& window) {
    // The static's initialiser runs once, so the factory is installed once however many windows
    // call this.
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        return true;
    }();
    (void)installed;
    window.setProperty(kSpokenAsWindow, true);
}

} // namespace velkar::ui
