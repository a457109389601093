#pragma once

class QWidget;

namespace velkar::ui {

// Makes the top-level `window` report the role of a window to screen readers
// instead of the plain client area that a QWidget reports. Call it in the
// window's constructor, before anything asks for its accessible interface.
void SpeakAsWindow(QWidget& window);

} // namespace velkar::ui
