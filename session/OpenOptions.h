#pragma once
#include <string>

#include "model/CollisionFileLoader.h"
#include "text/CodePageChoice.h"

namespace velkar {

// What becomes of the file's names once the code page has been chosen from them.
enum class NameUse {
    Kept,    // copied and kept, for a view that shows them
    Dropped, // read in place from the mapping only to choose the page, then let go:
             // for a command that shows no name of the file and whose memory counts
};

// How an edit session reads a file it opens.
struct OpenOptions {
    std::string codePage = std::string(kAutomaticCodePage); // a page's name, or "auto"
    ParseDepth depth = ParseDepth::Whole;
    NameUse names = NameUse::Kept;
};

} // namespace velkar
