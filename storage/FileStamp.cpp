/*
 * Builds and compares FileStamps, and throws FileChangedError when a file on disk no longer
 * matches the stamp a caller recorded. A caller records a stamp with StampOf or CurrentStamp and
 * later passes both stamps to RequireUnchanged.
 */
#include "storage/FileStamp.h"

#include "storage/Descriptor.h"
#include "storage/FileError.h"

namespace velkar {

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.size = st.st_size;
    // The cast makes the multiplication 64-bit. For example, 2 s and 500 ns give 2000000500.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

FileStamp CurrentStamp(const std::string& path, FileSystem& fs) {
    struct stat st;
    // errno is passed on at once, before any other call can overwrite it.
    if (fs.stat(path, &st) != 0) FailWithErrno("cannot read the state of", path, errno);
    return StampOf(st);
}

void FailAsChanged(const std::string& path) {
    throw FileChangedError(path + " was changed on disk by another program since it was opened; "
                                  "nothing was read from it or written to it. Open the file again.");
}

void FailAsChangedWhileRead(const std::string& path) {
    throw FileChangedError(path + " was changed on disk by another program while it was being read; "
                                  "nothing was read from it. Try again.");
}

void RequireUnchanged(const FileStamp& now, const FileStamp& expected, const std::string& path) {
    // The defaulted == compares all five fields, so the device counts as well as the inode. An
    // unset stamp (size -1) never equals the stamp of a real file.
    if (!(now == expected)) FailAsChanged(path);
}

} // namespace velkar
