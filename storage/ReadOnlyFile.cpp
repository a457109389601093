/*
 * Wraps one descriptor opened read-only through the FileSystem seam. The constructor opens or
 * throws, status and read go through fs_ with path_ in their errors, and the destructor closes it.
 */
#include "storage/ReadOnlyFile.h"

#include <fcntl.h>

#include "storage/Descriptor.h"

namespace velkar {

ReadOnlyFile::ReadOnlyFile(const std::string& path, FileSystem& fs)
    : fs_(fs), path_(path), fd_(fs.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    // errno is read straight after the failed open.
    if (fd_ < 0) FailWithErrno("cannot open", path, errno);
}

ReadOnlyFile::~ReadOnlyFile() {
    // Only reads were made: a failing close loses nothing.
    fs_.close(fd_);
}

struct stat ReadOnlyFile::status() {
    struct stat st;
    if (fs_.fstat(fd_, &st) != 0) FailWithErrno("cannot read the state of", path_, errno);
    return st;
}

void ReadOnlyFile::read(std::uint8_t* data, std::size_t length, std::int64_t offset) {
    ReadFully(fs_, fd_, data, length, static_cast<off_t>(offset), path_);
}

} // namespace velkar
