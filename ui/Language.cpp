/*
 * Stores the language code in the user's settings and, when a code is set, loads its translation
 * from the application's resources at startup.
 */
#include "ui/Language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

namespace velkar::ui {
namespace {
const QString kKey = QStringLiteral("language");
} // namespace

// Empty when no language was ever chosen.
QString Language::chosen() { return QSettings().value(kKey).toString(); }

void Language::choose(const QString& code) { QSettings().setValue(kKey, code); }

bool Language::install() {
    const QString code = chosen();
    if (code.isEmpty()) return false;
    // Parented to the application, so the translator lives as long as the application does.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/velkar_%1.qm").arg(code))) {
        // A translation that fails to load is deleted, not left installed.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace velkar::ui
