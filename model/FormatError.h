#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velkar {

// A file or an input that cannot be used as it stands. `offset` is the byte
// position the problem was found at, or -1 when it has no place in the file.
class FormatError : public std::runtime_error {
public:
    FormatError(const std::string& message, std::int64_t offset = -1)
        : std::runtime_error(message), offset_(offset) {}
    std::int64_t offset() const { return offset_; }

private:
    std::int64_t offset_;
};

// A file operation that failed (open, read, write, sync, rename, ...), or a
// write refused because the file changed on disk since it was read.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write or read refused because another program changed the file on disk
// since it was loaded; opening the file again (a reload) is the way on.
class FileChangedError : public FileError {
public:
    using FileError::FileError;
};

} // namespace velkar
