/*
 * Replaces a file's contents atomically. ReplaceFile follows a symbolic link, checks the file
 * still has the expected stamp, and streams the new contents through a buffering sink into a
 * temporary file created exclusively in the same directory. The temporary gets the original
 * permission bits, and the owner when running as root, and is synced and closed. The stamp is
 * checked again just before the rename, so a change made during the write is refused. Once the
 * temporary exists, each failure up to and including the rename unlinks it. Temporaries left by
 * killed processes are cleared first.
 */
#include "model/AtomicReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "model/Descriptor.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

// Names the temporary ".<base>.<pid>.<12 hex digits>.tmp" in the target's own directory, so the
// rename stays within one file system and the cleanup below can read the process id back.
std::string TemporaryPathBeside(const std::string& path) {
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    // Masking to 48 bits gives exactly 12 hex digits under %012llx, the length the cleanup
    // requires after the dot.
    std::snprintf(suffix, sizeof suffix, ".%d.%012llx.tmp", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return dir + "." + base + suffix;
}

// Removes the temporary files that earlier replacements of `path` left when
// their process was killed: same name pattern, and a process id that no
// longer runs (a live one may be writing its file right now). Best effort.
void RemoveAbandonedTemporaries(const std::string& path, FileSystem& fs) {
    auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
        // The name without prefix and ".tmp". For example, with prefix ".data.bin.",
        // ".data.bin.4211.00ab00ab00ab.tmp" leaves "4211.00ab00ab00ab".
        const std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const auto dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || rest.size() - dot - 1 != 12) continue;
        int pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
        if (ec != std::errc() || end != rest.data() + dot || pid <= 0) continue;
        // Signal 0 only probes. A name is kept when the process exists, or when the probe fails
        // for any reason but ESRCH, such as a process run by another user.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs.unlink(dir + "/" + std::string(name));
    }
    ::closedir(d);
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path a rename must replace: a symbolic link is followed, so that the
// link stays and the file it names gets the new contents.
std::string ResolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    // When realpath fails, for example because the file is missing, the path is used as given and
    // the stat in ReplaceFile reports the failure.
    if (::realpath(path.c_str(), buffer)) return buffer;
    return path;
}

// Writes what it is given to the temporary file in order, gathering small
// stretches so that the file sees few large writes.
class TemporaryFileSink : public ByteSink {
public:
    TemporaryFileSink(FileSystem& fs, int fd, const std::string& path) : fs_(fs), fd_(fd), path_(path) {
        buffer_.reserve(kBufferSize);
    }
    void write(std::span<const std::uint8_t> bytes) override {
        // Buffered bytes are flushed before a large stretch goes straight to the file, so the
        // writes keep their order.
        if (buffer_.size() + bytes.size() > kBufferSize) flush();
        if (bytes.size() >= kBufferSize) {
            put(bytes.data(), bytes.size());
            return;
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    void flush() {
        if (buffer_.empty()) return;
        put(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    void put(const std::uint8_t* data, std::size_t length) {
        // Each put writes at its own tracked offset, so the file is filled front to back with no
        // gaps.
        if (!WriteFully(fs_, fd_, data, length, offset_))
            FailWithErrno("cannot write the temporary file", path_, errno);
        offset_ += static_cast<off_t>(length);
    }
    FileSystem& fs_;
    int fd_;
    std::string path_;
    off_t offset_ = 0;
    std::vector<std::uint8_t> buffer_;
};

} // namespace

FileStamp ReplaceFile(const std::string& requestedPath, const FileStamp& expected,
                      const ContentWriter& writeContent, FileSystem& fs) {
    const std::string path = ResolvedPath(requestedPath);
    struct stat original;
    if (fs.stat(path, &original) != 0) FailWithErrno("cannot read the state of", path, errno);
    // This first check runs before anything is created, so a changed file costs no temporary.
    RequireUnchanged(StampOf(original), expected, requestedPath);

    RemoveAbandonedTemporaries(path, fs);
    const std::string temporary = TemporaryPathBeside(path);
    // O_EXCL refuses an existing name, and mode 0600 keeps the partial contents private until
    // fchmod.
    int raw = fs.open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (raw < 0) FailWithErrno("cannot create the temporary file", temporary, errno);
    Descriptor fd(fs, raw);
    auto abandon = [&](const std::string& what, int error) {
        fs.close(fd.release());
        fs.unlink(temporary);
        FailWithErrno(what, temporary, error);
    };
    try {
        TemporaryFileSink sink(fs, fd.get(), temporary);
        writeContent(sink);
        sink.flush();
    } catch (...) {
        fs.close(fd.release());
        fs.unlink(temporary);
        throw;
    }
    // Only the permission bits are copied, not the file type.
    if (fs.fchmod(fd.get(), original.st_mode & 07777) != 0)
        abandon("cannot set the permissions of", errno);
    if (geteuid() == 0 && ::fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
        // Ownership is kept where the system allows it; the contents matter more.
    }
    // The contents reach the disk before the rename, so the path never names a file whose data is
    // still unwritten.
    if (fs.fsync(fd.get()) != 0) abandon("cannot sync the temporary file", errno);
    if (fs.close(fd.release()) != 0) {
        int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot close the temporary file", temporary, error);
    }
    struct stat current;
    if (fs.stat(path, &current) != 0) {
        int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot read the state of", path, error);
    }
    // Catches a change made while the temporary was written. RequireUnchanged throws here after
    // the temporary is gone.
    if (!(StampOf(current) == expected)) {
        fs.unlink(temporary);
        RequireUnchanged(StampOf(current), expected, requestedPath);
    }
    if (fs.rename(temporary, path) != 0) {
        int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot replace", path, error);
    }
    // Make the rename itself durable; the new file is in place whatever this says.
    int dir = fs.open(DirectoryOf(path), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fs.fsync(dir);
        fs.close(dir);
    }
    // When this stat fails, a default FileStamp is returned even though the replacement took
    // place.
    FileStamp after;
    if (fs.stat(path, &current) == 0) after = StampOf(current);
    return after;
}

FileStamp ReplaceFile(const std::string& path, const FileStamp& expected,
                      std::span<const std::uint8_t> bytes, FileSystem& fs) {
    return ReplaceFile(path, expected, [bytes](ByteSink& sink) { sink.write(bytes); }, fs);
}

} // namespace velkar
