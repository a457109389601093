/*
 * Builds the program icon from the theme's "velkar" entry, falling back to the built-in 48 and 256
 * pixel pictures.
 */
#include "ui/AppIcon.h"

namespace velkar::ui {

QIcon AppIcon() {
    QIcon builtIn;
    builtIn.addFile(QStringLiteral(":/icons/velkar-48.png"), QSize(48, 48));
    builtIn.addFile(QStringLiteral(":/icons/velkar-256.png"), QSize(256, 256));
    return QIcon::fromTheme(QStringLiteral("velkar"), builtIn);
}

} // namespace velkar::ui
