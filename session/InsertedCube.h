#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "insert/CubeInsertion.h"
#include "session/OpenedFile.h"
#include "session/WriteRecord.h"
#include "storage/MappedFile.h"
#include "text/CodePageChoice.h"

namespace velkar {

// A cube that an edit session inserted, with the numbers a view reports.
struct InsertedCube {
    std::int32_t object = 0;     // its object number: the old object count
    std::int32_t cubeRecord = 0; // its Cube record number: the old Cube count
    std::string storedName;      // the name's bytes as stored
    bool appendedOne = false;    // "1" was appended to give the name an odd length
    CodePageChoice namePage;     // the page the typed name was written in
    CubeBox box;
    Footprint cells;             // the footprint, ascending
    std::uint32_t reference = 0; // the word that names the new record
    // The mapping of the replaced file; see InsertOutcome::replaced.
    std::unique_ptr<MappedFile> replaced;
    OpenedFile opened; // the state the new one replaced, and the journal's follow
    WriteRecord write;

    std::int32_t footprintCells() const { return static_cast<std::int32_t>(cells.size()); }
};

} // namespace velkar
