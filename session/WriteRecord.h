#pragma once
#include <optional>
#include <string>

#include "storage/FileStamp.h"

namespace velkar {

// One write that an edit session made to its file: what it was, and the file's
// stamp just before and just after it.
struct WriteRecord {
    std::string description; // "blank Cube record at section offset 0", ...
    FileStamp before;
    FileStamp after;
    // Why the write is missing from the file's edit history (so that it
    // cannot be undone), when it is; or why the stored history was ignored.
    std::optional<std::string> historyWarning;
};

} // namespace velkar
