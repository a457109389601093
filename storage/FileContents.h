#pragma once
#include <string>

#include "storage/FileBytes.h"
#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// A whole file's bytes and the stamp of the state they were read in.
struct FileContents {
    FileBytes bytes;
    FileStamp stamp;
};

// The whole file at `path`, read with one read into memory. Throws FileError
// when it cannot be opened or read, is not a regular file, or is larger than
// a 32-bit offset can address.
FileContents ReadWholeFile(const std::string& path, FileSystem& fs = SystemFileSystem());

} // namespace velkar
