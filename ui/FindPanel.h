#pragma once
#include <array>

#include <QWidget>

#include "model/Layout.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The controls that belong to one kind's result list.
struct ResultListControls {
    QListWidget* list;
    QPushButton* deleteButton; // "Delete collision"
    QPushButton* undoButton;   // "Undo delete"
};

// The find panel: six result lists with their delete and undo buttons, the X
// and Z boxes and the "Find" button. The panel and its widgets carry the
// layout's names as object names (`Frame6`, `kkx` ... `kk84`, `Command10`,
// `xxxx`, `zzzz`, `Command1` ...).
class FindPanel : public QWidget {
    Q_OBJECT
public:
    explicit FindPanel(QWidget* parent);

    // The list and buttons of `kind`'s result list.
    const ResultListControls& controls(layout::CollisionKind kind) const { return lists_[layout::Index(kind)]; }

    CloseImage* closeButton;
    QLineEdit* pointX;
    QLineEdit* pointZ;
    QPushButton* findButton;

private:
    std::array<ResultListControls, layout::kKindCount> lists_{}; // by CollisionKind
};

// The caption above `kind`'s result list, without trailing blanks ("4ds collisions", "Cube", ...).
QString ResultListCaption(layout::CollisionKind kind);

} // namespace velkar::ui
