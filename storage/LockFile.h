#pragma once
// A lock that writers of one thing take before they change it.
#include <string>

#include "storage/Descriptor.h"
#include "storage/FileSystem.h"

namespace velkar {

// Holds an exclusive advisory lock (flock) on the file at `path`, created
// empty when missing, for as long as it lives; waits for another holder to
// let go.
class LockFile {
public:
    // Throws FileError when the file cannot be created, opened or locked.
    explicit LockFile(const std::string& path, FileSystem& fs = SystemFileSystem());

private:
    Descriptor fd_;
};

} // namespace velkar
