#pragma once
// Writing a few bytes into an existing file, which keeps its length.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/FileStamp.h"
#include "model/FileSystem.h"

namespace velkar {

// Bytes to put at one offset of a file.
struct Patch {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
};

// Writes each patch into the existing file at `path`, which keeps its length,
// with one opening of the file and one write over the stretch the patches
// span. Returns the file's new stamp. Throws
// FileError, with the file unchanged, when the file's stamp is not `expected`
// (another program changed it), when a patch would reach past its end, or
// when a file operation fails; FileError saying that the change was written
// when only the file's new stamp cannot be read.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected,
                       std::span<const Patch> patches, FileSystem& fs = SystemFileSystem());

// WriteInPlace with one patch.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::int64_t offset,
                       std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

} // namespace velkar
