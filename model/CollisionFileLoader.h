#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "model/CollisionFile.h"
#include "model/GridCheck.h"
#include "storage/FileSystem.h"

namespace velkar {

// How far a parse goes: each reader parses only what it uses.
enum class ParseDepth {
    Summary, // header, counts, section starts, descriptor; the sections and
             // the name table checked to lie inside the file
    Checked, // Summary, NameOffsets with every name window checked, and the
             // grid walked with every cell record checked, keeping CellIndex
             // alone: all a command that reads or edits needs, without a
             // table of every cell; ObjectNames only when read in place
    Whole,   // Checked, ObjectNames, and the tables only the editor keeps
             // (CellReferenceCounts)
};

// Reads `bytes` as a collision file, to `depth`, into a whole new
// CollisionFile. Throws FormatError, naming the field and its offset, when a
// count is negative, an offset computation overflows, or anything the depth
// relies on (a field, a name window, a section, a cell record) lies past the
// end of the bytes. `passed`, when given, is told now and then an offset
// before which the parse reads nothing more (so that a caller reading a
// mapping can give those pages back). With `namesInPlace`, ObjectNames read
// `bytes` themselves, which must then outlive the result, instead of a copy
// (at Whole) or instead of nothing (at Checked).
CollisionFile ParseCollisionFile(std::span<const std::uint8_t> bytes, ParseDepth depth = ParseDepth::Whole,
                                 const std::function<void(std::int64_t)>& passed = {}, bool namesInPlace = false);

// What ParseCollisionFile reads at ParseDepth::Checked but the walk over the
// cell grid (see WalkCellGrid), which the caller makes with its own checks;
// CellIndex stays empty and GridEnd 0. Throws as ParseCollisionFile.
CollisionFile ParseBeforeCellGrid(std::span<const std::uint8_t> bytes);

// Maps the file at `path` (see MappedFile) and parses it to `depth`. Throws
// FileError when it cannot be opened, is not a regular file or shrinks while
// it is read, and FormatError when its contents are refused.
CollisionFile LoadCollisionFile(const std::string& path, FileSystem& fs = SystemFileSystem(),
                                ParseDepth depth = ParseDepth::Whole);

// For a reader that uses the file once: maps the file at `path`, parses it
// to `depth` with its names read in place rather than copied, and runs `use`
// on the result while the mapping lasts, under ReadMapped's guard (so `use`
// must hold nothing whose loss on a shrinking file matters). `use` may move
// out what it keeps, once it has dropped the names (KeepNameBytes(nullptr)),
// which must not outlive it. Throws as LoadCollisionFile; what `use` throws
// passes on.
void ReadCollisionFile(const std::string& path, ParseDepth depth, const std::function<void(CollisionFile&)>& use,
                       FileSystem& fs = SystemFileSystem());

// As above, for Checked only, but the walk over the cell grid runs on a
// thread of its own while `use` runs: `use` must call check.wait() before
// anything it does is seen, since the file may yet be refused. CellIndex and
// GridEnd come into the file with check.moveInto(f). Throws as above, a
// refusal of the grid at the latest when `use` returns, and
// std::invalid_argument for another depth.
void ReadCollisionFile(const std::string& path, ParseDepth depth,
                       const std::function<void(CollisionFile&, GridCheck&)>& use, FileSystem& fs = SystemFileSystem());

} // namespace velkar
