#pragma once
// Replacing a whole file so that readers see either the old or the new one.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// Takes the new contents of a file in order, a stretch at a time.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends `bytes`; throws FileError when they cannot be written.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Appends `bytes` that stay readable and unchanged until the whole
    // contents are written (a stretch of a mapped file), so that a sink may
    // pass them on later without copying them; throws as write().
    virtual void writeLasting(std::span<const std::uint8_t> bytes) { write(bytes); }
};

// Gathers what is written in memory, for contents built whole.
class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::size_t expected = 0) { bytes.reserve(expected); }
    void write(std::span<const std::uint8_t> data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
    std::vector<std::uint8_t> bytes;
};

// Writes the whole new contents into the sink it is given.
using ContentWriter = std::function<void(ByteSink&)>;

// Replaces the file at `path` by what `writeContent` writes, holding the
// file locked against other writers (see WriteTarget) throughout: writes a
// temporary file beside it, gives it the original's owner, group, extended
// attributes and permission bits, syncs it and renames it over the original.
// When a rename would lose something (a second hard link, an owner or an
// attribute that cannot be given), keeps the original's inode instead: the
// new contents go to a synced recovery file beside it (see RecoveryFile.h)
// and are copied over the original, which is synced before the copy goes.
// Returns the new file's stamp. Throws FileError, with the original
// unchanged and no temporary file left, when WriteTarget refuses the file or
// any step before the rename (or the first write in place) fails; an
// exception from `writeContent` leaves the same and is passed on. After
// that, a FileError says that the change was written, or that it was cut
// short and names the recovery file that holds it.
FileStamp ReplaceFile(const std::string& path, const FileStamp& expected, const ContentWriter& writeContent,
                      FileSystem& fs = SystemFileSystem());

// ReplaceFile with contents held in memory.
FileStamp ReplaceFile(const std::string& path, const FileStamp& expected, std::span<const std::uint8_t> bytes,
                      FileSystem& fs = SystemFileSystem());

} // namespace velkar
