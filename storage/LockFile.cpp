#include "storage/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace velkar {

LockFile::LockFile(const std::string& path, FileSystem& fs)
    : fd_(fs, fs.open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() < 0) FailWithErrno("cannot open the lock file", path, errno);
    while (fs.flock(fd_.get(), LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks leaves only the stamps to keep writers apart.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return;
        FailWithErrno("cannot lock", path, errno);
    }
}

} // namespace velkar
