#pragma once
#include <QIcon>

namespace velkar::ui {

// Velkar's icon: the desktop theme's "velkar" when the theme has one, else
// the copy built into the program. Needs a QGuiApplication; never fails.
QIcon AppIcon();

} // namespace velkar::ui
