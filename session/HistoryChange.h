#pragma once
#include "session/FileHistory.h"
#include "session/OpenedFile.h"

namespace velkar {

// What an undo or a redo in an edit session did: the steps, and the file
// opened again after them.
struct HistoryChange {
    HistoryMove move;
    OpenedFile opened;
};

} // namespace velkar
