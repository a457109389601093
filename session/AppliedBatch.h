#pragma once
#include "session/EditBatch.h"
#include "session/OpenedFile.h"
#include "session/WriteRecord.h"
#include "text/CodePageChoice.h"

namespace velkar {

// A batch of edits that an edit session wrote in one pass.
struct AppliedBatch {
    BatchPlan plan;          // its splices given to the history
    std::size_t splices = 0; // how many stretches of the file the write replaced
    CodePageChoice namePage; // the page the added cubes' names were written in
    OpenedFile opened;       // the state the file read again replaced
    WriteRecord write;
};

} // namespace velkar
