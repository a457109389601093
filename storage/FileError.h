#pragma once
#include <string>

#include "base/Error.h"

namespace velkar {

// A file operation that failed (open, read, write, sync, rename, ...), or a
// write refused because the file changed on disk since it was read.
class FileError : public Error {
public:
    explicit FileError(const std::string& message) : Error(ErrorKind::FileAccess, message) {}
    FileError(ErrorKind kind, const std::string& message) : Error(kind, message) {}
};

// A write or read refused because another program changed the file on disk
// since it was loaded; opening the file again (a reload) is the way on.
class FileChangedError : public FileError {
public:
    explicit FileChangedError(const std::string& message) : FileError(ErrorKind::FileChanged, message) {}
};

} // namespace velkar
