#include "storage/WriteTarget.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/FileError.h"
#include "storage/Paths.h"
#include "storage/RecoveryFile.h"
#include "storage/TemporaryFiles.h"

namespace velkar {
namespace {

void RequireRegular(const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode))
        throw FileError("cannot write " + path + ": it is not a regular file; nothing was written");
}

void RequireWritable(const struct stat& st, const std::string& path, const std::string& shown) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) FailWithErrno("cannot write", shown, errno);
    // Root may write anything; like editors, it still respects a file that
    // no one at all may write.
    if (::geteuid() == 0 && (st.st_mode & 0222) == 0)
        throw FileError(shown + " is write-protected (no one has write permission); nothing was written. "
                                "Change its permissions to write to it.");
}

} // namespace

WriteTarget::WriteTarget(const std::string& requestedPath, const FileStamp& expected, FileSystem& fs)
    : path_(ResolvedPath(requestedPath)), fd_(fs, -1) {
    const std::string& shown = requestedPath;
    struct stat named;
    // A FIFO or a device is refused before it is opened: opening one can block or act.
    if (fs.stat(path_, &named) != 0) FailWithErrno("cannot read the state of", shown, errno);
    RequireRegular(named, shown);
    RequireWritable(named, path_, shown);
    const int raw = fs.open(path_, O_RDWR | O_NONBLOCK);
    if (raw < 0) FailWithErrno("cannot open for writing", shown, errno);
    fd_.reset(raw);
    if (fs.fstat(fd(), &status_) != 0) FailWithErrno("cannot read the state of", shown, errno);
    RequireRegular(status_, shown);
    if (fs.flock(fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw FileError(shown + " is being changed by another program right now; nothing was written to it. "
                                    "Open the file again when that program has finished.");
        // A file system without locks still gets the stamp checks.
        if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) FailWithErrno("cannot lock", shown, errno);
    }
    // The lock is on the file we opened; the path must still name it.
    if (fs.stat(path_, &named) != 0) FailWithErrno("cannot read the state of", shown, errno);
    if (named.st_dev != status_.st_dev || named.st_ino != status_.st_ino) FailAsChanged(shown);
    // Our own lock and open change nothing of the stamp, so fstat again only
    // to see writes that happened before we held the lock.
    if (fs.fstat(fd(), &status_) != 0) FailWithErrno("cannot read the state of", shown, errno);
    RequireUnchanged(StampOf(status_), expected, shown);
    SettleRecoveryFile(fs, fd(), path_, path_);
    RemoveAbandonedTemporaries(path_, fs);
}

} // namespace velkar
