#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "insert/CubeInput.h"
#include "insert/Footprint.h"
#include "insert/FootprintCells.h"
#include "insert/InsertionRecord.h"
#include "model/CollisionFile.h"
#include "storage/FileSystem.h"
#include "storage/MappedFile.h"

namespace velkar {

// Called with (m, M) as footprint cell m of M has been entered; (0, M) first.
using InsertProgress = std::function<void(std::int32_t m, std::int32_t M)>;

// The box of `input`. Throws FormatError when a value lies beyond the 32-bit
// float range.
CubeBox ComputeCubeBox(const CubeInput& input);

// The bytes of `old` (the file that `loaded` was read from) with the cube
// inserted: new name entry and record, new cube record at the end of the Cube
// section, header counts, and a reference in every footprint cell; built in
// one pass; the footprint as `outsideGrid` says. Throws FormatError, before
// anything is built, when the input or the file's layout does not allow the insertion.
std::vector<std::uint8_t> BuildFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                                            const CubeInput& input, const InsertProgress& progress = {},
                                            OutsideGrid outsideGrid = OutsideGrid::NoCells);

// The record that undoing and redoing the insertion of `input` into `old`
// (the bytes `loaded` was read from) needs, as InsertCube gives it back.
// Throws as BuildFileWithCube.
InsertionRecord RecordInsertion(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input,
                                OutsideGrid outsideGrid = OutsideGrid::NoCells);

// The cells that inserting `input` into `file` enters the cube into, as
// `outsideGrid` says. Throws FormatError when the box lies beyond the float range.
Footprint CubeFootprint(const CollisionFile& file, const CubeInput& input, OutsideGrid outsideGrid);

struct InsertOutcome {
    CollisionFile file;          // the new file's state, as a parse of it would give
    std::int32_t footprintCells; // M
    Footprint cells;             // the footprint's cell numbers, ascending
    // The mapping of the file that was replaced. Letting go of it frees that
    // file's pages and blocks, which takes a while for a big file: a caller
    // with a user waiting can let go of it after showing the result, or on
    // another thread.
    std::unique_ptr<MappedFile> replaced;
    std::string storedName; // the name as stored: with "1" appended when it had an even length
    CubeBox box{};
    std::uint32_t reference = 0; // the cell reference that names the new record
    // What undoing and redoing the insertion need.
    InsertionRecord record;
};

// How much of the new file's state InsertCube gives back.
enum class NewState {
    Whole,   // as deep as `loaded` was parsed
    Summary, // header, counts, section starts and GridEnd, for a caller that
             // reads no name and no cell of the new file
};

// What becomes of the old file's pages once the rewrite has read them.
enum class ReadPages {
    // Left mapped until the insertion returns: the fewest system calls.
    Kept,
    // Given back behind the rewrite, so that the process holds only a
    // stretch of the old file at a time: for a command whose peak memory
    // counts. Each give-back flushes the address caches of every processor
    // that runs a thread of the process, which a process with other threads
    // (a window) pays for in time.
    GivenBack,
};

struct InsertOptions {
    InsertProgress progress; // none when empty
    NewState state = NewState::Whole;
    ReadPages readPages = ReadPages::Kept;
    // A footprint that reaches the far edge: no cell, or the covered cells.
    OutsideGrid outsideGrid = OutsideGrid::NoCells;
};

// Inserts the cube into the file that `loaded` describes, reading the file
// through one mapping and writing the new one as a stream; returns the new
// file's state, derived from `loaded` and what was written (as
// `options.state` says) and stamped with the file it now is.
// The file is replaced atomically: on any refusal or failure before the
// replacement it stays byte for byte as it was. Throws FormatError for
// refused input or layout (`loaded` must hold NameOffsets and the cell
// tables), and FileError when the file changed on disk since `loaded` or a
// file operation fails; a failure after the replacement is a FileError that
// says the file already holds the cube.
InsertOutcome InsertCube(const CollisionFile& loaded, const CubeInput& input, FileSystem& fs = SystemFileSystem(),
                         const InsertOptions& options = {});

} // namespace velkar
