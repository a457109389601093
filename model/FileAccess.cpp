#include "model/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

#include "model/FormatError.h"

namespace velkar {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " " + path + ": " + std::strerror(error));
}

// Closes the descriptor when the scope ends early; a close after an error
// is only cleanup, so its own failure is not reported.
class Descriptor {
public:
    Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) fs_.close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    FileSystem& fs_;
    int fd_;
};

void ReadFully(FileSystem& fs, int fd, std::uint8_t* data, std::size_t length, off_t offset,
               const std::string& path) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = fs.pread(fd, data + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", path, errno);
        if (n == 0) throw FileError("cannot read " + path + ": the file ended early");
        done += static_cast<std::size_t>(n);
    }
}

// Writes all of `data`; false (errno set) when a write fails or stops short.
// `written` receives how many bytes reached the file.
bool WriteFully(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length,
                off_t offset, std::size_t* written = nullptr) {
    std::size_t ignored = 0;
    std::size_t& done = written ? *written : ignored;
    done = 0;
    while (done < length) {
        ssize_t n = fs.pwrite(fd, data + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string TemporaryPathBeside(const std::string& path) {
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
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
        const std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const auto dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || rest.size() - dot - 1 != 12) continue;
        int pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
        if (ec != std::errc() || end != rest.data() + dot || pid <= 0) continue;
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
    if (::realpath(path.c_str(), buffer)) return buffer;
    return path;
}

} // namespace

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.size = st.st_size;
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

void RequireUnchanged(const FileStamp& now, const FileStamp& expected, const std::string& path) {
    if (!(now == expected))
        throw FileError(path +
                        " was changed on disk by another program since it was opened; "
                        "nothing was read from it or written to it. Open the file again.");
}

ReadOnlyFile::ReadOnlyFile(const std::string& path, FileSystem& fs)
    : fs_(fs), path_(path), fd_(fs.open(path, O_RDONLY)) {
    if (fd_ < 0) Fail("cannot open", path, errno);
}

ReadOnlyFile::~ReadOnlyFile() {
    // Only reads were made: a failing close loses nothing.
    fs_.close(fd_);
}

struct stat ReadOnlyFile::status() {
    struct stat st;
    if (fs_.fstat(fd_, &st) != 0) Fail("cannot read the state of", path_, errno);
    return st;
}

void ReadOnlyFile::read(std::uint8_t* data, std::size_t length, std::int64_t offset) {
    ReadFully(fs_, fd_, data, length, static_cast<off_t>(offset), path_);
}

FileContents ReadWholeFile(const std::string& path, FileSystem& fs) {
    ReadOnlyFile file(path, fs);
    const struct stat st = file.status();
    if (!S_ISREG(st.st_mode)) throw FileError("cannot open " + path + ": not a regular file");
    if (st.st_size > INT32_MAX)
        throw FileError("cannot open " + path + ": the file is larger than 2 GiB (" +
                        std::to_string(st.st_size) + " bytes)");
    FileContents contents;
    contents.stamp = StampOf(st);
    contents.bytes.resize(static_cast<std::size_t>(st.st_size));
    file.read(contents.bytes.data(), contents.bytes.size(), 0);
    return contents;
}

FileStamp CurrentStamp(const std::string& path, FileSystem& fs) {
    struct stat st;
    if (fs.stat(path, &st) != 0) Fail("cannot read the state of", path, errno);
    return StampOf(st);
}

FileStamp WriteInPlace(const std::string& path, const FileStamp& expected,
                       std::span<const Patch> patches, FileSystem& fs) {
    Descriptor fd(fs, fs.open(path, O_RDWR));
    if (fd.get() < 0) Fail("cannot open for writing", path, errno);
    struct stat st;
    if (fs.fstat(fd.get(), &st) != 0) Fail("cannot read the state of", path, errno);
    RequireUnchanged(StampOf(st), expected, path);
    for (const Patch& patch : patches) {
        std::int64_t length = static_cast<std::int64_t>(patch.bytes.size());
        if (patch.offset < 0 || patch.offset > st.st_size || st.st_size - patch.offset < length)
            throw FileError("cannot write " + std::to_string(length) + " bytes at offset " +
                            std::to_string(patch.offset) + " of " + path +
                            ": past the end of the file (" + std::to_string(st.st_size) +
                            " bytes); nothing was written");
    }
    if (!patches.empty()) {
        // One write over the stretch from the first patch to the end of the
        // last, keeping the bytes between them: a failing write then cannot
        // leave one patch written and another not, even when taking back
        // fails too. The old bytes are kept to take back a short write.
        std::int64_t first = patches[0].offset, end = first;
        for (const Patch& patch : patches) {
            first = std::min(first, patch.offset);
            end = std::max(end, patch.offset + static_cast<std::int64_t>(patch.bytes.size()));
        }
        std::vector<std::uint8_t> before(static_cast<std::size_t>(end - first));
        ReadFully(fs, fd.get(), before.data(), before.size(), static_cast<off_t>(first), path);
        std::vector<std::uint8_t> stretch = before;
        for (const Patch& patch : patches)
            std::copy(patch.bytes.begin(), patch.bytes.end(), stretch.begin() + (patch.offset - first));
        std::size_t written = 0;
        if (!WriteFully(fs, fd.get(), stretch.data(), stretch.size(), static_cast<off_t>(first), &written)) {
            int error = errno;
            // Only a write that reached the file is taken back: an untouched
            // file keeps its stamp, so trying again is not refused as a change
            // by another program.
            if (written > 0) WriteFully(fs, fd.get(), before.data(), written, static_cast<off_t>(first));
            Fail("cannot write to", path, error);
        }
    }
    // The bytes are in the file; the stamp they gave it is what the next
    // write will expect, so it must be known.
    if (fs.fstat(fd.get(), &st) != 0 && fs.stat(path, &st) != 0) {
        int error = errno;
        throw FileError("the change was written to " + path + ", but its new state cannot be read (" +
                        std::strerror(error) + "). Open the file again.");
    }
    const FileStamp after = StampOf(st);
    // A failing close cannot take the bytes back.
    fs.close(fd.release());
    return after;
}

FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::int64_t offset,
                       std::span<const std::uint8_t> bytes, FileSystem& fs) {
    const Patch patch{offset, {bytes.begin(), bytes.end()}};
    return WriteInPlace(path, expected, std::span<const Patch>(&patch, 1), fs);
}

FileStamp ReplaceFile(const std::string& requestedPath, const FileStamp& expected,
                      std::span<const std::uint8_t> bytes, FileSystem& fs) {
    const std::string path = ResolvedPath(requestedPath);
    struct stat original;
    if (fs.stat(path, &original) != 0) Fail("cannot read the state of", path, errno);
    RequireUnchanged(StampOf(original), expected, requestedPath);

    RemoveAbandonedTemporaries(path, fs);
    const std::string temporary = TemporaryPathBeside(path);
    int raw = fs.open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (raw < 0) Fail("cannot create the temporary file", temporary, errno);
    Descriptor fd(fs, raw);
    auto abandon = [&](const std::string& what, int error) {
        fs.close(fd.release());
        fs.unlink(temporary);
        Fail(what, temporary, error);
    };
    if (!WriteFully(fs, fd.get(), bytes.data(), bytes.size(), 0))
        abandon("cannot write the temporary file", errno);
    if (fs.fchmod(fd.get(), original.st_mode & 07777) != 0)
        abandon("cannot set the permissions of", errno);
    if (geteuid() == 0 && ::fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
        // Ownership is kept where the system allows it; the contents matter more.
    }
    if (fs.fsync(fd.get()) != 0) abandon("cannot sync the temporary file", errno);
    if (fs.close(fd.release()) != 0) {
        int error = errno;
        fs.unlink(temporary);
        Fail("cannot close the temporary file", temporary, error);
    }
    struct stat current;
    if (fs.stat(path, &current) != 0) {
        int error = errno;
        fs.unlink(temporary);
        Fail("cannot read the state of", path, error);
    }
    if (!(StampOf(current) == expected)) {
        fs.unlink(temporary);
        RequireUnchanged(StampOf(current), expected, requestedPath);
    }
    if (fs.rename(temporary, path) != 0) {
        int error = errno;
        fs.unlink(temporary);
        Fail("cannot replace", path, error);
    }
    // Make the rename itself durable; the new file is in place whatever this says.
    int dir = fs.open(DirectoryOf(path), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fs.fsync(dir);
        fs.close(dir);
    }
    FileStamp after;
    if (fs.stat(path, &current) == 0) after = StampOf(current);
    return after;
}

} // namespace velkar
