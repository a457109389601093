#pragma once
// Undoing and redoing a cube insertion from its InsertionRecord, without a
// copy of what it changed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "insert/InsertionRecord.h"
#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// Rewrites the file at `path`, which must be as `expected` stamps it, into
// the file before the insertion that `record` describes: its name entry and
// record, its cube record and the reference at the front of each footprint
// cell go, with the filler the growth added, and the header and name offsets
// go back, to a file of `sizeBefore` bytes. Streams the file once and
// replaces it atomically (ReplaceFile). Returns the new stamp. Throws
// FileChangedError, writing nothing, when the file was changed since
// `expected`, does not hold what the insertion wrote or cannot be read as
// a collision file; otherwise as ReplaceFile.
FileStamp UndoInsertion(const std::string& path, const FileStamp& expected, const InsertionRecord& record,
                        std::int64_t sizeBefore, FileSystem& fs = SystemFileSystem());

// The file before the insertion that `record` describes, built in memory
// from `after`, the file after it, as UndoInsertion writes it. Throws
// FileChangedError when `after` does not hold what the insertion wrote.
std::vector<std::uint8_t> BuildFileWithoutCube(std::span<const std::uint8_t> after, const InsertionRecord& record,
                                               std::int64_t sizeBefore);

// Makes the insertion that `record` describes again in the file at `path`,
// which must be as `expected` stamps it (InsertCube with the same inputs).
// Returns the new stamp. Throws FileChangedError, writing nothing, when the
// file was changed since `expected` or the cube would enter other cells;
// otherwise as InsertCube.
FileStamp RedoInsertion(const std::string& path, const FileStamp& expected, const InsertionRecord& record,
                        FileSystem& fs = SystemFileSystem());

} // namespace velkar
