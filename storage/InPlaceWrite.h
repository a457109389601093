#pragma once
// Writing a few bytes into an existing file, which keeps its length.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// Bytes to put at one offset of a file.
struct Patch {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
};

// Writes each patch into the existing file at `path`, which keeps its length,
// with one opening of the file (locked against other writers, see
// WriteTarget) and one write over the stretch the patches span, and syncs it.
// Returns the file's new stamp. Throws FileError, with the file unchanged,
// when WriteTarget refuses the file (changed by another program, being
// written by one, not a regular file, not writable), when a patch would
// reach past its end, or when a file operation fails; FileError saying that
// the change was written when only its sync or the file's new stamp fails.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::span<const Patch> patches,
                       FileSystem& fs = SystemFileSystem());

// WriteInPlace with one patch.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::int64_t offset,
                       std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

} // namespace velkar
