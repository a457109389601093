/*
 * Names the editor window's controls for screen readers and pairs caption labels with their boxes,
 * finding each widget by object name from two fixed tables. A lookup that finds nothing is
 * skipped, so an entry for a widget the window lacks does no harm. The controls of each result
 * list come from the find panel and are named after their kind's caption.
 */
#include "ui/AccessibleNames.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/FindPanel.h"

namespace velkar::ui {
namespace {

// A pair of object names: the caption label and the box it names.
struct Buddy {
    const char* label;
    const char* box;
};

// Each caption label and the box it names.
constexpr Buddy kBuddies[] = {
    {"Label95", "xxxx"},      {"Label96", "zzzz"},   {"Label94", "kub_x"},  {"Label101", "kub_y"},
    {"Label102", "kub_z"},    {"Label104", "kub_l"}, {"Label103", "kub_h"}, {"Label105", "kub_b"},
    {"Label107", "svoystvo"}, {"Label106", "imyat"}, {"Label74", "Text9"},  {"Label80", "Text10"},
    {"Label82", "Text11"},    {"Label81", "Text12"}, {"Label83", "Text13"}, {"Label84", "Text14"},
    {"Label85", "Text15"},    {"Label86", "Text16"}, {"Label87", "Text17"},
};

// A control's object name and the untranslated text it is spoken as.
struct SpokenName {
    const char* control;
    const char* name;
};

// The names of the controls whose caption says too little or nothing.
constexpr SpokenName kNames[] = {
    {"List1", QT_TRANSLATE_NOOP("AccessibleNames", "Object names")},
    {"Image3", QT_TRANSLATE_NOOP("AccessibleNames", "Close About")},
    {"Image4", QT_TRANSLATE_NOOP("AccessibleNames", "Close Finding collisions")},
    {"Image6", QT_TRANSLATE_NOOP("AccessibleNames", "Close Create Cube")},
    {"Image2", QT_TRANSLATE_NOOP("AccessibleNames", "Close File information")},
    {"xxxx", QT_TRANSLATE_NOOP("AccessibleNames", "X of the point to search")},
    {"zzzz", QT_TRANSLATE_NOOP("AccessibleNames", "Z of the point to search")},
    {"Command1", QT_TRANSLATE_NOOP("AccessibleNames", "Find collisions at the point")},
    {"kub_x", QT_TRANSLATE_NOOP("AccessibleNames", "Cube centre X")},
    {"kub_y", QT_TRANSLATE_NOOP("AccessibleNames", "Cube centre Y")},
    {"kub_z", QT_TRANSLATE_NOOP("AccessibleNames", "Cube centre Z")},
    {"kub_l", QT_TRANSLATE_NOOP("AccessibleNames", "Cube length")},
    {"kub_h", QT_TRANSLATE_NOOP("AccessibleNames", "Cube height")},
    {"kub_b", QT_TRANSLATE_NOOP("AccessibleNames", "Cube width")},
    {"svoystvo", QT_TRANSLATE_NOOP("AccessibleNames", "Cube surface material")},
    {"imyat", QT_TRANSLATE_NOOP("AccessibleNames", "Cube name")},
    {"Command34", QT_TRANSLATE_NOOP("AccessibleNames", "Create the cube")},
    {"ProgressBar1", QT_TRANSLATE_NOOP("AccessibleNames", "Cube insertion progress")},
    {"Text9", QT_TRANSLATE_NOOP("AccessibleNames", "Cells along X")},
    {"Text10", QT_TRANSLATE_NOOP("AccessibleNames", "Cells along Z")},
    {"Text11", QT_TRANSLATE_NOOP("AccessibleNames", "Cell step along X")},
    {"Text12", QT_TRANSLATE_NOOP("AccessibleNames", "Cell step along Z")},
    {"Text13", QT_TRANSLATE_NOOP("AccessibleNames", "Smallest X of the clip area")},
    {"Text14", QT_TRANSLATE_NOOP("AccessibleNames", "Smallest Z of the clip area")},
    {"Text15", QT_TRANSLATE_NOOP("AccessibleNames", "Largest X of the clip area")},
    {"Text16", QT_TRANSLATE_NOOP("AccessibleNames", "Largest Z of the clip area")},
    {"Text17", QT_TRANSLATE_NOOP("AccessibleNames", "Size limit")},
    {"Command24", QT_TRANSLATE_NOOP("AccessibleNames", "Save the size limit")},
};

// Translates under the context "AccessibleNames"; it must match the context of every
// QT_TRANSLATE_NOOP mark in this file, or the untranslated text is used.
QString Spoken(const char* text) { return QCoreApplication::translate("AccessibleNames", text); }

} // namespace

void NameControls(QWidget* window, const FindPanel& findPanel) {
    // A buddy is set only when both the label and the box are found; otherwise the pair is
    // skipped.
    for (const Buddy& pair : kBuddies) {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(pair.label));
        auto* box = window->findChild<QWidget*>(QString::fromLatin1(pair.box));
        // The buddy lets a shortcut in the label's caption move focus to the box.
        if (label && box) label->setBuddy(box);
    }
    // findChild searches the whole widget tree below the window, so controls nested inside panels
    // are found too.
    for (const SpokenName& entry : kNames)
        if (auto* control = window->findChild<QWidget*>(QString::fromLatin1(entry.control)))
            control->setAccessibleName(Spoken(entry.name));
    // Unlike the tables above, these controls are reached through the find panel rather than by
    // object name.
    for (const auto& kind : layout::kKinds) {
        const ResultListControls& controls = findPanel.controls(kind.kind);
        const QString caption = ResultListCaption(kind.kind);
        // The caption is inserted after translation, so a translator sees only "%1". With the
        // caption "Cube", this gives "Cube results".
        controls.list->setAccessibleName(Spoken(QT_TRANSLATE_NOOP("AccessibleNames", "%1 results")).arg(caption));
        controls.deleteButton->setAccessibleName(
            Spoken(QT_TRANSLATE_NOOP("AccessibleNames", "Delete collision (%1)")).arg(caption));
        controls.undoButton->setAccessibleName(
            Spoken(QT_TRANSLATE_NOOP("AccessibleNames", "Undo delete (%1)")).arg(caption));
    }
}

} // namespace velkar::ui
