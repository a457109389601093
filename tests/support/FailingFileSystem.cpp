/*
 * Each call first goes through fail, which runs the test's hook and then counts the operation if
 * its kind is in the counted mask. At the chosen count, fail sets errno to EIO, and the call
 * returns -1 without reaching the real file system. Other calls pass straight to FileSystem.
 * Close, rename and unlink also record what happened in the public fields that tests read
 * afterwards.
 */
#include "tests/support/FailingFileSystem.h"

#include <cerrno>
#include <utility>

namespace velkar::test {

bool FailingFileSystem::fail(Operation operation) {
    if (beforeOperation) beforeOperation(operation);
    // Kinds outside the mask still run the hook but are never counted or failed.
    if (!(counted_ & operation)) return false;
    ++calls;
    // With failAt 3, only the third counted call fails, or with forGood the third and every later
    // one. With failAt 0 and forGood false, nothing fails.
    if (calls == failAt_ || (forGood_ && calls > failAt_)) {
        ++failures;
        errno = EIO;
        return true;
    }
    return false;
}

int FailingFileSystem::open(const std::string& p, int f, mode_t m) {
    return fail(Open) ? -1 : FileSystem::open(p, f, m);
}
ssize_t FailingFileSystem::pread(int fd, void* b, size_t n, off_t o) {
    return fail(Read) ? -1 : FileSystem::pread(fd, b, n, o);
}
ssize_t FailingFileSystem::pwrite(int fd, const void* b, size_t n, off_t o) {
    return fail(Write) ? -1 : FileSystem::pwrite(fd, b, n, o);
}
int FailingFileSystem::fstat(int fd, struct stat* st) { return fail(Stat) ? -1 : FileSystem::fstat(fd, st); }
int FailingFileSystem::fsync(int fd) { return fail(Sync) ? -1 : FileSystem::fsync(fd); }
int FailingFileSystem::fchmod(int fd, mode_t m) { return fail(Chmod) ? -1 : FileSystem::fchmod(fd, m); }
int FailingFileSystem::fchown(int fd, uid_t u, gid_t g) { return fail(Chown) ? -1 : FileSystem::fchown(fd, u, g); }
int FailingFileSystem::ftruncate(int fd, off_t n) { return fail(Truncate) ? -1 : FileSystem::ftruncate(fd, n); }
int FailingFileSystem::flock(int fd, int op) { return fail(Lock) ? -1 : FileSystem::flock(fd, op); }
int FailingFileSystem::close(int fd) {
    if (beforeOperation) beforeOperation(Close);
    // The real close happens first, so a close made to fail still frees the descriptor. The hook
    // is detached while fail runs, so it is not called twice, and is then put back.
    const int r = FileSystem::close(fd);
    const auto hook = std::exchange(beforeOperation, nullptr); // already run for this close
    const bool failed = fail(Close);
    beforeOperation = hook;
    return failed ? -1 : r;
}
int FailingFileSystem::rename(const std::string& a, const std::string& b) {
    if (fail(Rename)) return -1;
    const int r = FileSystem::rename(a, b);
    // This stays true once any real rename has succeeded; renames failed here never set it.
    renamed = renamed || r == 0;
    return r;
}
int FailingFileSystem::link(const std::string& a, const std::string& b) {
    return fail(Rename) ? -1 : FileSystem::link(a, b);
}
int FailingFileSystem::unlink(const std::string& p) {
    // Only failures made here set this flag, not errors from the real unlink.
    if (fail(Unlink)) {
        unlinkFailed = true;
        return -1;
    }
    return FileSystem::unlink(p);
}
int FailingFileSystem::stat(const std::string& p, struct stat* st) { return fail(Stat) ? -1 : FileSystem::stat(p, st); }
ssize_t FailingFileSystem::flistxattr(int fd, char* names, size_t size) {
    return fail(Attribute) ? -1 : FileSystem::flistxattr(fd, names, size);
}
ssize_t FailingFileSystem::fgetxattr(int fd, const char* name, void* value, size_t size) {
    return fail(Attribute) ? -1 : FileSystem::fgetxattr(fd, name, value, size);
}
int FailingFileSystem::fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return fail(Attribute) ? -1 : FileSystem::fsetxattr(fd, name, value, size, flags);
}
int FailingFileSystem::fremovexattr(int fd, const char* name) {
    return fail(Attribute) ? -1 : FileSystem::fremovexattr(fd, name);
}

} // namespace velkar::test
