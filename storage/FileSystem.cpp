/*
 * Each virtual FileSystem method forwards to the POSIX or Linux call of the same name with the
 * same arguments, so a test subclass can override any one of them to inject a failure.
 * SystemFileSystem hands out the single real instance that callers get by default.
 */
#include "storage/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace velkar {

int FileSystem::open(const std::string& path, int flags, mode_t mode) {
    // O_CLOEXEC is added to every open, whatever the caller passes, so no descriptor stays open in
    // a program started through exec.
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
ssize_t FileSystem::pread(int fd, void* buffer, size_t length, off_t offset) {
    return ::pread(fd, buffer, length, offset);
}
ssize_t FileSystem::pwrite(int fd, const void* buffer, size_t length, off_t offset) {
    return ::pwrite(fd, buffer, length, offset);
}
int FileSystem::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileSystem::fsync(int fd) { return ::fsync(fd); }
// The parameters are marked unused because the non-Linux branch ignores them.
int FileSystem::startWriteback([[maybe_unused]] int fd, [[maybe_unused]] off_t offset, [[maybe_unused]] off_t length) {
#ifdef __linux__
    // With only SYNC_FILE_RANGE_WRITE, the call starts writeback of the range and does not wait
    // for it to finish.
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    // Here the call reports success, so callers need no special path on such systems.
    return 0;
#endif
}
int FileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystem::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystem::flock(int fd, int operation) { return ::flock(fd, operation); }
int FileSystem::close(int fd) { return ::close(fd); }
int FileSystem::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileSystem::link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()); }
int FileSystem::unlink(const std::string& path) { return ::unlink(path.c_str()); }
int FileSystem::stat(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st); }
ssize_t FileSystem::flistxattr(int fd, char* names, size_t size) { return ::flistxattr(fd, names, size); }
ssize_t FileSystem::fgetxattr(int fd, const char* name, void* value, size_t size) {
    return ::fgetxattr(fd, name, value, size);
}
int FileSystem::fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return ::fsetxattr(fd, name, value, size, flags);
}
int FileSystem::fremovexattr(int fd, const char* name) { return ::fremovexattr(fd, name); }

// A function-local static is built on the first call, and C++ makes that construction thread-safe;
// every caller then shares this one object.
FileSystem& SystemFileSystem() {
    static FileSystem system;
    return system;
}

} // namespace velkar
