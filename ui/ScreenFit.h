#pragma once
class QWidget;

namespace velkar::ui {

// Shrinks and moves the top-level `window` so that all of it, frame
// included, lies on the screen that holds its centre (the primary screen
// when none does). Nothing changes for a window that fits where it is.
void FitOnScreen(QWidget& window);

// Moves the top-level `window` beside `main`: to its right when the screen
// has room there, else to its left, else over its right part; then fits it
// on the screen. `main` does not move.
void PlaceBeside(QWidget& window, const QWidget& main);

} // namespace velkar::ui
