#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// What tells one state of a file on disk from another: its size, its
// modification and change times in nanoseconds and its inode. The change time
// catches a change whose modification time was put back afterwards (as
// `touch -r` or a copy that keeps times does). A writer compares the stamp
// recorded at the last load (or at its own last write) with the file's
// current one and refuses when they differ.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp that `st` describes.
FileStamp StampOf(const struct stat& st);

// The stamp of the file at `path` now; throws FileError when it cannot be read.
FileStamp CurrentStamp(const std::string& path, FileSystem& fs = SystemFileSystem());

// Throws FileError, saying that another program changed the file at `path`
// and that it must be opened again.
[[noreturn]] void FailAsChanged(const std::string& path);

// Throws FileChangedError, saying that another program changed the file at
// `path` while it was being read and that the read must be tried again.
[[noreturn]] void FailAsChangedWhileRead(const std::string& path);

// Throws FileError, saying that another program changed the file at `path`
// and that it must be opened again, when its stamp `now` is not `expected`.
void RequireUnchanged(const FileStamp& now, const FileStamp& expected, const std::string& path);

} // namespace velkar
