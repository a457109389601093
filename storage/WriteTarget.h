#pragma once
// The file a writing command changes, opened and locked against other writers.
#include <sys/stat.h>

#include <string>

#include "storage/Descriptor.h"
#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// Holds the file open, with an exclusive advisory lock (flock) on it, for as
// long as it lives; the check that the file is unchanged and the write that
// follows are therefore one step for every writer that takes the lock.
class WriteTarget {
public:
    // Opens `path` (a symbolic link followed) for reading and writing
    // without blocking, locks it, and checks that the path still names the
    // locked file and that the file's stamp is `expected`. Also removes the
    // temporary files of killed writers beside it, and a recovery file of a
    // completed change. Throws FileError, having written nothing, when the
    // path names no regular file, the user may not write it (as root: when
    // no one may), another writer holds the lock, the file was changed or
    // replaced, an interrupted change left a recovery file, or a step fails.
    WriteTarget(const std::string& path, const FileStamp& expected, FileSystem& fs);

    // The path with symbolic links resolved: what a rename must replace.
    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }
    // The file's state when it was checked.
    const struct stat& status() const { return status_; }

private:
    std::string path_;
    Descriptor fd_;
    struct stat status_;
};

} // namespace velkar
