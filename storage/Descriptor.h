#pragma once
// An open file descriptor of the FileSystem seam, with whole reads and writes.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "storage/FileSystem.h"

namespace velkar {

// Throws FileError "`what` `path`: <the system's text for `error`>", or
// "`what`: <...>" when `path` is empty.
[[noreturn]] void FailWithErrno(const std::string& what, const std::string& path, int error);

// Closes the descriptor when the scope ends early; a close after an error
// is only cleanup, so its own failure is not reported.
class Descriptor {
public:
    Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) fs_.close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Takes `fd` to close, closing the one held before.
    void reset(int fd) {
        if (fd_ >= 0) fs_.close(fd_);
        fd_ = fd;
    }

private:
    FileSystem& fs_;
    int fd_;
};

// Reads exactly `length` bytes at `offset`; throws FileError, naming `path`,
// when a read fails or the file ends first.
void ReadFully(FileSystem& fs, int fd, std::uint8_t* data, std::size_t length, off_t offset, const std::string& path);

// Writes all of `data` at `offset`; false (errno set) when a write fails or
// stops short. `written` receives how many bytes reached the file.
bool WriteFully(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length, off_t offset,
                std::size_t* written = nullptr);

} // namespace velkar
