#pragma once
#include <memory>

#include "model/CollisionFile.h"
#include "session/JournalFollow.h"

namespace velkar {

// What opening (or reloading, or inserting into) a file changed in a session.
struct OpenedFile {
    // The state that the new one replaced; null when none was open. A view
    // that points into it (at its names) lets go of it after pointing anew.
    std::unique_ptr<CollisionFile> previous;
    JournalFollow journal;
};

} // namespace velkar
