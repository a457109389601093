#pragma once
#include <cstdint>
#include <vector>

#include "insert/CubeInsertion.h"
#include "session/OpenedFile.h"
#include "session/WriteRecord.h"
#include "storage/ByteSplice.h"

namespace velkar {

// A Cube record that an edit session changed or removed, with the numbers a view reports.
struct CubeRecordEdit {
    std::int32_t cubeRecord = 0;
    CubeBox box{};                       // a change's new box; zero for a removal
    int material = -1;                   // a change's new material; -1 for a removal
    std::vector<std::int32_t> footprint; // the cells under a change's new box, ascending
    std::vector<std::int32_t> left;      // the cells its reference was taken out of, ascending
    std::vector<std::int32_t> entered;   // the cells its reference was entered into, ascending
    SpliceList splices;                  // what was written, in the file before it
    OpenedFile opened;                   // the state the file read again replaced
    WriteRecord write;
};

} // namespace velkar
