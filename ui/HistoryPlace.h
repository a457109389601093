#pragma once
#include <QString>

namespace velkar {
struct HistoryEntry;
}

namespace velkar::ui {

// Where in its file `entry` wrote, as the entry tells it: the record, the
// cube's centre or the header field its inputs name, then where its bytes
// lie ("Cube record 62; at byte 4,096"). Never fails: inputs it cannot read
// leave the bytes alone.
QString HistoryPlace(const HistoryEntry& entry);

} // namespace velkar::ui
