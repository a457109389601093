#pragma once
#include <string>

#include "storage/FileStamp.h"

namespace velkar {

// One write that an edit session made to its file: what it was, and the file's
// stamp just before and just after it.
struct WriteRecord {
    std::string description; // "blank Cube record at section offset 0", ...
    FileStamp before;
    FileStamp after;
};

} // namespace velkar
