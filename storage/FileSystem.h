#pragma once
// The file operations that read and write collision files go through this
// seam, so that tests can make any open, read, write, sync, rename or close
// fail. Some calls bypass it, each where a failure changes nothing that a
// test must see: resolving a path (realpath), listing a folder for leftover
// temporary files (opendir), asking whether a file may be written
// (faccessat), copying a file's flags (ioctl), and reading standard input.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace velkar {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Each returns what the POSIX (or Linux) call of the same name returns,
    // with errno set on failure.
    virtual int open(const std::string& path, int flags, mode_t mode = 0);
    virtual ssize_t pread(int fd, void* buffer, size_t length, off_t offset);
    virtual ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset);
    virtual int fstat(int fd, struct stat* st);
    virtual int fsync(int fd);
    // Starts writing the file's dirty pages in [offset, offset + length) to
    // the disk and returns without waiting (Linux's sync_file_range with
    // SYNC_FILE_RANGE_WRITE; 0 and nothing done elsewhere). Advice only: it
    // makes nothing durable, and a later fsync reports any failure.
    virtual int startWriteback(int fd, off_t offset, off_t length);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual int flock(int fd, int operation);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int link(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    virtual int stat(const std::string& path, struct stat* st);
    // Extended attributes (the access control list among them) of an open file.
    virtual ssize_t flistxattr(int fd, char* names, size_t size);
    virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
    virtual int fremovexattr(int fd, const char* name);
};

// The real file system.
FileSystem& SystemFileSystem();

} // namespace velkar
