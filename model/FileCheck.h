#pragma once
// What klztool check looks for in a collision file beyond what the loader
// refuses: a grid that does not end at the end of the file, references that
// name no whole record of their kind, name offsets outside the name region,
// and cube records that do not look like cubes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/MappedFile.h"

namespace velkar {

struct FileProblem {
    std::int64_t offset; // where it was found; -1 when it has no place in the file
    std::string message;
};

struct FileCheckReport {
    std::vector<FileProblem> problems; // the first `limit` problems, in file order
    std::int64_t problemCount = 0;     // all problems found
    bool ok() const { return problemCount == 0; }
};

// Checks the bytes of a collision file. When the loader refuses them, the
// report holds that one problem and nothing more. Lists at most `limit`
// problems but counts them all. Never throws for bad contents.
FileCheckReport CheckCollisionFile(std::span<const std::uint8_t> bytes, std::size_t limit = 1000);

// As above for a mapped file, whose cell grid, when large, is walked on a
// thread of its own beside the rest. Throws FileError when the file shrinks
// while it is read (see ReadMapped, which guards every read here).
FileCheckReport CheckCollisionFile(const MappedFile& file, std::size_t limit = 1000);

} // namespace velkar
