#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "insert/InsertionRecord.h"
#include "model/Layout.h"
#include "storage/ByteSplice.h"
#include "storage/FileStamp.h"

namespace velkar {

// One edit of a file as its history keeps it: what it did, in the user's
// words, and what undoing and redoing it need: the bytes it replaced and
// those it put there, or for a cube insertion its record, never a copy of
// the file.
struct HistoryEntry {
    std::int64_t time = 0; // when it was made, in seconds since 1970 (UTC)
    std::string what;      // "Blank Cube record 62", "Create cube "wall1" in 3 cells", ...
    std::string inputs;    // the command's inputs, as a JSON object
    FileStamp before;      // the file just before the edit (or, once undone, after the undo)
    FileStamp after;       // the file just after it (or, once redone, after the redo)
    SpliceList splices;    // the change, as splices of the file before it
    // A cube insertion keeps its record instead: its splices would hold a
    // few bytes for each of up to millions of cells, all of which follow
    // from the file after it.
    std::optional<InsertionRecord> insertion;

    // Where the store keeps `splices` apart from the list of entries, once it
    // has stored them; a loaded entry's `splices` stay empty until
    // HistoryStore::loadSplices reads them, since only a move needs them.
    std::string spliceFile;
    std::uint64_t spliceChecksum = 0; // of the splice file's bytes
    std::uint64_t spliceBytes = 0;    // the splice file's length
    std::uint64_t spliceCount = 0;    // how many splices it holds
    std::int64_t firstOffset = 0;     // where the first one lies; 0 when there is none

    // True when `splices` (or `insertion`) holds the change, not only its summary.
    bool splicesLoaded() const { return spliceFile.empty() || !splices.empty() || spliceCount == 0; }
    // How many stretches of the file the edit replaced.
    std::uint64_t changeCount() const {
        if (insertion) return insertion->changeCount;
        return splicesLoaded() ? splices.size() : spliceCount;
    }
    // Where the first of them lies; 0 when there is none.
    std::int64_t firstChange() const {
        if (insertion) return layout::kDataOffsetField;
        return splicesLoaded() ? (splices.empty() ? 0 : splices.front().offset) : firstOffset;
    }
    // About how many bytes it takes in the store.
    std::size_t storedSize() const;
};

// The edits of one file, oldest first. Entries [0, done) are in the file;
// the others were undone and can be redone, in order.
struct EditHistory {
    std::string path; // the file's resolved path
    std::vector<HistoryEntry> entries;
    std::size_t done = 0;
};

} // namespace velkar
