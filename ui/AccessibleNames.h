#pragma once

class QWidget;

namespace velkar::ui {

class FindPanel;

// Gives every control of the editor window `window` a name that a screen
// reader speaks ("Delete collision (Cube)", "Close File information", ...)
// and makes each caption label the buddy of the box under it. Controls that
// the window lacks are passed over.
void NameControls(QWidget* window, const FindPanel& findPanel);

} // namespace velkar::ui
