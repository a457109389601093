#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// A file opened for reading through the seam, closed when this goes.
class ReadOnlyFile {
public:
    // Opens `path` without blocking (a FIFO does not wait for a writer);
    // throws FileError when it cannot.
    explicit ReadOnlyFile(const std::string& path, FileSystem& fs = SystemFileSystem());
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int descriptor() const { return fd_; }
    // The file's state now; throws FileError when it cannot be read.
    struct stat status();
    // Exactly `length` bytes at `offset` into `data`; throws FileError when a
    // read fails or the file ends first.
    void read(std::uint8_t* data, std::size_t length, std::int64_t offset);

private:
    FileSystem& fs_;
    std::string path_;
    int fd_;
};

} // namespace velkar
