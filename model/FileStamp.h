#pragma once
#include <cstdint>
#include <string>

namespace velkar {

// What tells one state of a file on disk from another: its size, its
// modification time in nanoseconds and its inode. A writer compares the stamp
// recorded at the last load (or at its own last write) with the file's
// current one and refuses when they differ.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const FileStamp&) const = default;
};

} // namespace velkar
