#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

#include "search/BlankedRecordJournal.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace velkar::ui {

// The name of object `index` as the object list shows it; empty when there is none.
using ObjectNameLookup = std::function<QString(std::int32_t index)>;

// Record `r` as the find panel listed it when it was blanked: the entry, its
// list, the point searched and the object its record names, then the record
// itself ("Клип.№ 3 in the "Cube" list at X 12.5, Z -3, object "wall1" (Cube
// record 62)"); only the record when it was not blanked from a search.
QString BlankedRecordText(const BlankedRecord& r, const ObjectNameLookup& nameOf);

// Find > "Blanked records": a window of its own that lists the records
// blanked in the open file during this run, whose old bytes the editor still
// holds, and restores the one the user picks. Its list is `blankedList`, its
// button `restoreBlanked`.
class BlankedRecordsWindow : public QWidget {
    Q_OBJECT
public:
    explicit BlankedRecordsWindow(QWidget* parent);

    // Lists `records`, one line each (BlankedRecordText), in their order.
    void showRecords(const std::vector<BlankedRecord>& records, const ObjectNameLookup& nameOf);

    QListWidget* list;
    QPushButton* restoreButton;

signals:
    // "Restore" with line `row` (0-based) selected.
    void restoreRequested(int row);

private:
    QLabel* summary_;
};

} // namespace velkar::ui
