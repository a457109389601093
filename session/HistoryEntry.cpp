/*
 * Estimates an entry's stored bytes from its texts plus its insertion name, its change file's
 * length, or its splice runs.
 */
#include "session/HistoryEntry.h"

namespace velkar {

std::size_t HistoryEntry::storedSize() const {
    std::size_t size = 128 + what.size() + inputs.size();
    if (insertion) return size + 128 + insertion->input.name.size();
    if (!spliceFile.empty()) return size + spliceBytes;
    for (const ByteSplice& s : splices) size += 16 + s.removed.size() + s.inserted.size();
    return size;
}

} // namespace velkar
