#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Layout.h"
#include "session/WriteRecord.h"

namespace velkar {

// How a record was rewritten in place.
enum class RecordChange {
    Blanked,             // its kind's cleared range set to zero
    RestoredFromSearch,  // the copy the last search read written back
    RestoredFromJournal, // the bytes the journal kept when it was blanked written back
    RestoredGiven,       // bytes that the caller brought written back
};

// One object record rewritten in place by an edit session.
struct RecordEdit {
    RecordChange change;
    layout::CollisionKind kind;
    std::uint32_t recordOffset; // relative to the kind's section
    std::int64_t fileOffset;
    std::vector<std::uint8_t> before; // the record's bytes before the write
    std::vector<std::size_t> entries; // the last search's entries (0-based) that name the record
    WriteRecord write;
};

} // namespace velkar
