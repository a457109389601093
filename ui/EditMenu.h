#pragma once
// The Edit menu: Undo and Redo of the open file's edit history, each naming
// the edit it takes back or makes again, and the History window.
#include <QMenu>

namespace velkar {
class EditSession;
}

namespace velkar::ui {

class EditMenu : public QMenu {
    Q_OBJECT
public:
    explicit EditMenu(QWidget* parent);

    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    QAction* historyAction() const { return history_; }
    // Names the edits that Undo and Redo would take back or make again in
    // `session`'s open file, and disables each that cannot go ahead, with
    // the reason as its tip.
    void follow(const EditSession& session);

signals:
    void undoRequested();
    void redoRequested();
    void historyRequested();

private:
    QAction* undo_;
    QAction* redo_;
    QAction* history_;
};

} // namespace velkar::ui
