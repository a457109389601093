#pragma once
#include <optional>
#include <string>
#include <vector>

#include "search/BlankedRecordJournal.h"

namespace velkar {

// What the journal of blanked records did when its file was read anew: it
// started over for another file, or kept the entries still blank and let go
// of the others, or could not check them and kept them all.
struct JournalFollow {
    bool startedOver = false;
    std::vector<DroppedRecord> dropped;
    std::optional<std::string> checkFailure; // why the entries could not be checked
};

} // namespace velkar
