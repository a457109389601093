#pragma once
// A file system that makes chosen operations fail, for tests of what a
// failure leaves behind.
#include <functional>
#include <string>

#include "storage/FileSystem.h"

namespace velkar::test {

// Fails the `failAt`-th counted operation (from 1) with EIO, and with
// `forGood` every counted operation after it too. Only the operations in
// `counted` are counted and made to fail; the others always go through.
// `beforeOperation`, when set, runs before every operation is made, so that
// a test can let another writer act at that very moment.
class FailingFileSystem : public FileSystem {
public:
    enum Operation : unsigned {
        Open = 1 << 0,
        Read = 1 << 1,
        Write = 1 << 2,
        Stat = 1 << 3,
        Sync = 1 << 4,
        Chmod = 1 << 5,
        Close = 1 << 6,
        Rename = 1 << 7,
        Unlink = 1 << 8,
        Chown = 1 << 9,
        Truncate = 1 << 10,
        Lock = 1 << 11,
        Attribute = 1 << 12,
        All = (1 << 13) - 1,
    };

    FailingFileSystem(int failAt, bool forGood, unsigned counted = All)
        : failAt_(failAt), forGood_(forGood), counted_(counted) {}

    int calls = 0;        // counted operations so far
    int failures = 0;     // operations made to fail
    bool renamed = false; // a rename went through
    bool unlinkFailed = false;
    std::function<void(Operation)> beforeOperation;

    int open(const std::string& path, int flags, mode_t mode = 0) override;
    ssize_t pread(int fd, void* buffer, size_t length, off_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset) override;
    int fstat(int fd, struct stat* st) override;
    int fsync(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int ftruncate(int fd, off_t length) override;
    int flock(int fd, int operation) override;
    // The descriptor is closed whether or not the call is made to fail.
    int close(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    // Counted as a Rename: both put a file in place.
    int link(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int stat(const std::string& path, struct stat* st) override;
    ssize_t flistxattr(int fd, char* names, size_t size) override;
    ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override;
    int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override;
    int fremovexattr(int fd, const char* name) override;

private:
    bool fail(Operation operation);
    int failAt_;
    bool forGood_;
    unsigned counted_;
};

} // namespace velkar::test
