#pragma once
// Replacing a whole file so that readers see either the old or the new one.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "model/FileStamp.h"
#include "model/FileSystem.h"

namespace velkar {

// Takes the new contents of a file in order, a stretch at a time.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends `bytes`; throws FileError when they cannot be written.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// Writes the whole new contents into the sink it is given.
using ContentWriter = std::function<void(ByteSink&)>;

// Replaces the file at `path` by what `writeContent` writes: writes a
// temporary file beside it, syncs it, gives it the original's permission bits
// and renames it over the original. Returns the new file's stamp. Throws
// FileError, with the original unchanged and no temporary file left, when the
// original's stamp is not `expected` or any step before the rename fails; an
// exception from `writeContent` leaves the same and is passed on.
FileStamp ReplaceFile(const std::string& path, const FileStamp& expected,
                      const ContentWriter& writeContent, FileSystem& fs = SystemFileSystem());

// ReplaceFile with contents held in memory.
FileStamp ReplaceFile(const std::string& path, const FileStamp& expected,
                      std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

} // namespace velkar
