/*
 * Keeps top-level windows inside the screen's available area. FitOnScreen works from the frame
 * margins: it caps the client size so that size plus frame fits, then clamps the frame's top-left
 * corner so the whole frame lies inside. PlaceBeside only picks a starting point beside the main
 * window and leaves the final correction to FitOnScreen. Before a window is first shown the
 * margins are an estimate, so the fit is approximate until then.
 */
#include "ui/ScreenFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velkar::ui {
namespace {

// screenAt gives null when the centre lies on no screen, for example when the window sits off
// every monitor.
QScreen* ScreenOf(const QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// What the frame adds around the client geometry; before the first show the
// window manager has not said, and a title bar's worth is kept free.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    return {4, 30, 4, 4};
}

} // namespace

void FitOnScreen(QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    // primaryScreen can itself be null when the system reports no screen; then nothing changes.
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const QSize most(room.width() - frame.left() - frame.right(), room.height() - frame.top() - frame.bottom());
    // The minimum size wins over the present size, but it too is capped by the room, so the result
    // never exceeds it.
    const QSize size = window.size().boundedTo(most).expandedTo(window.minimumSize().boundedTo(most));
    if (size != window.size()) window.resize(size);
    // The frame's top-left corner, kept inside the room.
    const QPoint at = window.pos();
    // The upper bound is the last corner at which the frame still ends inside the room. std::max
    // keeps it no lower than the lower bound, as std::clamp requires, for a window wider than the
    // room. E.g. room 0 ... 1919, margins 4 and 4, width 800: x at most 1112.
    const int x = std::clamp(at.x(), room.left(),
                             std::max(room.left(), room.right() + 1 - frame.left() - size.width() - frame.right()));
    const int y = std::clamp(at.y(), room.top(),
                             std::max(room.top(), room.bottom() + 1 - frame.top() - size.height() - frame.bottom()));
    if (QPoint(x, y) != at) window.move(x, y);
}

void PlaceBeside(QWidget& window, const QWidget& main) {
    const QRect mainFrame = main.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(mainFrame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const int width = window.width() + frame.left() + frame.right();
    int x = mainFrame.right() + 1;
    if (x + width > room.right() + 1)
        x = mainFrame.left() - width >= room.left() ? mainFrame.left() - width : room.right() + 1 - width;
    window.move(x, mainFrame.top());
    FitOnScreen(window);
}

} // namespace velkar::ui
