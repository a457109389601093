#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "model/CollisionFile.h"
#include "model/FileSystem.h"

namespace velkar {

// What a parse keeps. All check the whole file alike; a summary (for a
// report of the header, say) leaves ObjectNames and the three cell tables
// empty, which saves their memory on large files; Names keeps the names but
// not the cell tables.
enum class ParseDepth { Whole, Summary, Names };

// Reads `bytes` as a collision file into a whole new CollisionFile. Throws
// FormatError, naming the field and its offset, when a count is negative, an
// offset computation overflows, or anything the reading relies on (a field,
// a name window, a section, a cell record) lies past the end of the bytes.
CollisionFile ParseCollisionFile(std::span<const std::uint8_t> bytes,
                                 ParseDepth depth = ParseDepth::Whole);

// Reads the file at `path` with one read and parses it. Throws FileError when
// it cannot be read and FormatError when its contents are refused.
CollisionFile LoadCollisionFile(const std::string& path, FileSystem& fs = SystemFileSystem());

} // namespace velkar
