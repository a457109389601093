#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velkar {
class EditSession;
}

namespace velkar::ui {

// Edit > "History": a window of its own that lists the open file's edit
// history (time, what, where), the file before them on the first line and
// the file as it is now marked, and takes the file back or forward to the
// line the user picks. Its table is `historyTable`, its buttons
// `undoToHere` and `redoToHere`, the line that says why they cannot go
// ahead `historyReason`.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the history of `session`'s open file; `session` must outlive the window.
    HistoryWindow(const EditSession& session, QWidget* parent);

    // Reads the open file's history and the file's state on disk again and
    // shows them; the chosen line stays while the history did not move.
    void refresh();

    QTableWidget* table;
    QPushButton* undoButton;
    QPushButton* redoButton;

signals:
    // "Undo to here" (`redo` false) or "Redo to here": `steps` edits to take back or make again.
    void moveRequested(bool redo, std::size_t steps);

protected:
    // The file may have changed while another window was in front.
    void changeEvent(QEvent* event) override;

private:
    // Enables the button that takes the file to the chosen line, or says why not.
    void showChoice();
    // Asks for the move to the chosen line, when it can go ahead.
    void moveToChoice();

    const EditSession& session_;
    QLabel* summary_;
    QLabel* reason_;
    std::size_t done_ = 0; // the line of the file as it is now
    bool open_ = false;
    std::optional<std::string> undoRefusal_, redoRefusal_;
};

} // namespace velkar::ui
