#pragma once
#include <QString>

namespace velkar::ui {

// The language of the window's own texts: the original mix of English menus
// and Russian labels, or all in English through the built-in translation.
// The choice is kept in the user's settings and applies from the next start.
class Language {
public:
    // The code of the chosen language: "" for the original texts, "en" for English.
    static QString chosen();
    // Remembers `code` as the chosen language.
    static void choose(const QString& code);
    // Installs the chosen language's translation into the running
    // application; false when it has none or it cannot be loaded.
    static bool install();
};

} // namespace velkar::ui
