#pragma once
#include <vector>

#include <QWidget>

#include "search/BlankedRecordJournal.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace velkar::ui {

// Find > "Blanked records": a window of its own that lists the records
// blanked in the open file during this run, whose old bytes the editor still
// holds, and restores the one the user picks. Its list is `blankedList`, its
// button `restoreBlanked`.
class BlankedRecordsWindow : public QWidget {
    Q_OBJECT
public:
    explicit BlankedRecordsWindow(QWidget* parent);

    // Lists `records`, one line each, in their order.
    void showRecords(const std::vector<BlankedRecord>& records);

    QListWidget* list;
    QPushButton* restoreButton;

signals:
    // "Restore" with line `row` (0-based) selected.
    void restoreRequested(int row);

private:
    QLabel* summary_;
};

} // namespace velkar::ui
