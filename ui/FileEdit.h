#pragma once
#include <cstdint>

#include "model/Layout.h"

namespace velkar::ui {

// What a command changed in the open file, so that a display can follow the
// edit by reading only that part of the file again.
struct FileEdit {
    enum class Change {
        RecordRewritten, // one object record blanked or restored in place
        CubeAppended,    // a cube inserted: a new last Cube record, cells and counts changed
        DescriptorValue, // one value of the grid descriptor, nothing drawn
    };
    Change change;
    layout::CollisionKind recordKind = layout::CollisionKind::Cube; // RecordRewritten: the record's kind
    std::uint32_t recordOffset = 0;                                 // and its offset in its section
};

} // namespace velkar::ui
