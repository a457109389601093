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
    QPushButton* remove;  // "Delete collision"
    QPushButton* undo;    // "Undo delete"
};

// The find panel `Frame6`: six result lists with their delete and undo
// buttons, the X and Z boxes and the "Find" button.
class FindPanel : public QWidget {
    Q_OBJECT
public:
    explicit FindPanel(QWidget* parent);

    const ResultListControls& controls(layout::CollisionKind kind) const {
        return lists_[layout::Index(kind)];
    }

    CloseImage* Image4;
    QLineEdit* xxxx;
    QLineEdit* zzzz;
    QPushButton* Command1;

private:
    std::array<ResultListControls, layout::kKindCount> lists_{};  // by CollisionKind
};

// The caption above `kind`'s result list, without trailing blanks ("4ds collisions", "Cube", ...).
QString ResultListCaption(layout::CollisionKind kind);

} // namespace velkar::ui
