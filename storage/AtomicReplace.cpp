#include "storage/AtomicReplace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "storage/Descriptor.h"
#include "storage/FileAttributes.h"
#include "storage/FileError.h"
#include "storage/Paths.h"
#include "storage/RecoveryFile.h"
#include "storage/Sha256.h"
#include "storage/TemporaryFiles.h"
#include "storage/WriteTarget.h"

namespace velkar {
namespace {

// Makes the names in `folder` durable. Best effort: the files are in place
// whatever this says.
void SyncFolder(FileSystem& fs, const std::string& folder) {
    const int dir = fs.open(folder, O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fs.fsync(dir);
        fs.close(dir);
    }
}

// Writes what it is given to the temporary file in order, gathering small
// stretches so that the file sees few large writes. The disk starts on
// each written stretch of kWritebackStep at once, so that the sync at the
// end waits for the last stretch rather than for the whole file.
class TemporaryFileSink : public ByteSink {
public:
    TemporaryFileSink(FileSystem& fs, int fd, const std::string& what) : fs_(fs), fd_(fd), what_(what) {
        buffer_.reserve(kBufferSize);
    }
    void write(std::span<const std::uint8_t> bytes) override {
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
        if (!WriteFully(fs_, fd_, data, length, offset_))
            FailWithErrno(what_ + ": cannot write the temporary file", "", errno);
        offset_ += static_cast<off_t>(length);
        if (offset_ - writtenBack_ >= kWritebackStep) {
            fs_.startWriteback(fd_, writtenBack_, offset_ - writtenBack_);
            writtenBack_ = offset_;
        }
    }
    static constexpr off_t kWritebackStep = off_t{4} << 20;
    FileSystem& fs_;
    int fd_;
    std::string what_;
    off_t offset_ = 0, writtenBack_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// The new contents are complete in the temporary file `fd`, but a rename
// would lose what the original has besides its bytes. Keeps the original's
// inode instead: the temporary file becomes the recovery file beside it, its
// bytes are copied over the original's, and the recovery file goes once the
// original is whole and synced.
FileStamp OverwriteKeepingInode(FileSystem& fs, const WriteTarget& target, const FileStamp& expected, Descriptor& fd,
                                const std::string& temporary, const std::string& shown) {
    std::string recovery;
    struct stat copy;
    try {
        recovery = NewRecoveryPathFor(target.path(), target.status().st_ino);
    } catch (const FileError&) {
        fs.unlink(temporary);
        throw;
    }
    if (fs.fstat(fd.get(), &copy) != 0) {
        const int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot write " + shown + ": cannot read the state of its new copy", temporary, error);
    }
    if (fs.rename(temporary, recovery) != 0) {
        const int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot write " + shown + ": cannot create the recovery file", recovery, error);
    }
    SyncFolder(fs, DirectoryOf(target.path()));
    auto drop = [&] { fs.unlink(recovery); };
    struct stat now;
    if (fs.fstat(target.fd(), &now) != 0) {
        const int error = errno;
        drop();
        FailWithErrno("cannot read the state of", shown, error);
    }
    if (!(StampOf(now) == expected)) {
        drop();
        FailAsChanged(shown);
    }
    // The mark on the file leads every reader and writer, through any of its
    // names, to the copy; it carries the copy's length and digest, so that
    // nothing but this copy is ever taken for it. Where the file system
    // takes no mark, the copy is found by its name beside the file.
    Sha256 digest;
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    for (off_t at = 0; at < copy.st_size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(copy.st_size - at, static_cast<off_t>(buffer.size())));
        try {
            ReadFully(fs, fd.get(), buffer.data(), n, at, recovery);
        } catch (const FileError&) {
            const int error = errno ? errno : EIO;
            drop();
            FailWithErrno("cannot read the recovery file for", shown, error);
        }
        digest.update({buffer.data(), n});
        at += static_cast<off_t>(n);
    }
    const bool marked = MarkRecoveryFile(fs, target.fd(), recovery, copy.st_size, digest.finish());
    bool touched = false;
    auto interrupted = [&](const std::string& what, int error) {
        if (!touched) {
            drop();
            if (marked) UnmarkRecoveryFile(fs, target.fd());
            FailWithErrno(what, shown, error);
        }
        const std::string told = std::string(std::strerror(error));
        const std::optional<RecoveryFile> found = FindRecoveryFile(target.path(), fs);
        throw FileError(what + " " + shown + ": " + told + ". " +
                        (found ? found->message : recovery + " holds the complete new contents."));
    };
    // The mark is on the disk before the first byte is overwritten.
    if (marked && fs.fsync(target.fd()) != 0) interrupted("cannot sync", errno);
    for (off_t at = 0; at < copy.st_size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(copy.st_size - at, static_cast<off_t>(buffer.size())));
        try {
            ReadFully(fs, fd.get(), buffer.data(), n, at, recovery);
        } catch (const FileError&) {
            interrupted("cannot read the recovery file for", errno ? errno : EIO);
        }
        std::size_t written = 0;
        const bool ok = WriteFully(fs, target.fd(), buffer.data(), n, at, &written);
        touched = touched || written > 0;
        if (!ok) interrupted("cannot write to", errno);
        at += static_cast<off_t>(n);
    }
    touched = true;
    // The writes made a longer file long enough; only a shorter one needs cutting.
    if (target.status().st_size > copy.st_size && fs.ftruncate(target.fd(), copy.st_size) != 0)
        interrupted("cannot set the length of", errno);
    if (fs.fsync(target.fd()) != 0) {
        // The recovery file stays: it is the copy that is known to be on the disk.
        const int error = errno;
        throw FileError("the change was written to " + shown +
                        ", but the system could not confirm that it reached "
                        "the disk (" +
                        std::strerror(error) + "); " + recovery +
                        " holds the complete new contents. Open the file again.");
    }
    fs.close(fd.release());
    // A copy left behind is found by the next writer, which sees it matches
    // and removes it; a mark left behind without its copy means nothing.
    fs.unlink(recovery);
    SyncFolder(fs, DirectoryOf(target.path()));
    if (marked) UnmarkRecoveryFile(fs, target.fd());
    if (fs.fstat(target.fd(), &now) != 0) {
        const int error = errno;
        throw FileError("the change was written to " + shown + ", but its new state cannot be read (" +
                        std::strerror(error) + "). Open the file again.");
    }
    return StampOf(now);
}

} // namespace

FileStamp ReplaceFile(const std::string& requestedPath, const FileStamp& expected, const ContentWriter& writeContent,
                      FileSystem& fs) {
    const WriteTarget target(requestedPath, expected, fs);
    const std::string& path = target.path();
    const struct stat& original = target.status();

    const std::string temporary = TemporaryPathBeside(path);
    // Errors name the file the user knows; the temporary file comes second.
    const std::string failed = "cannot replace " + requestedPath + " (through " + temporary + ")";
    int raw = fs.open(temporary, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (raw < 0) FailWithErrno(failed + ": cannot create the temporary file", "", errno);
    Descriptor fd(fs, raw);
    // Held for the temporary file's whole life: it tells other writers'
    // clean-up that this one is alive, wherever it runs (see
    // RemoveAbandonedTemporaries). Where there are no locks, clean-up leaves
    // new files alone a while.
    fs.flock(fd.get(), LOCK_EX | LOCK_NB);
    auto abandon = [&](const std::string& what, int error) {
        fs.close(fd.release());
        fs.unlink(temporary);
        FailWithErrno(failed + ": " + what, "", error);
    };
    bool keepInode = original.st_nlink > 1;
    try {
        CopyInodeFlags(target.fd(), fd.get());
        TemporaryFileSink sink(fs, fd.get(), failed);
        writeContent(sink);
        sink.flush();
        if (!keepInode && !CopyOwnerAndAttributes(fs, target.fd(), original, fd.get(), failed)) keepInode = true;
    } catch (...) {
        fs.close(fd.release());
        fs.unlink(temporary);
        throw;
    }
    if (fs.fsync(fd.get()) != 0) abandon("cannot sync the temporary file", errno);
    if (keepInode) return OverwriteKeepingInode(fs, target, expected, fd, temporary, requestedPath);

    // The lock keeps out writers that take it; this check, those that do not.
    struct stat current;
    if (fs.stat(path, &current) != 0) {
        const int error = errno;
        abandon("cannot read its state before the rename", error);
    }
    if (!(StampOf(current) == expected) || current.st_ino != original.st_ino) {
        fs.close(fd.release());
        fs.unlink(temporary);
        FailAsChanged(requestedPath);
    }
    // Built before the rename, so that nothing after it needs memory to tell the truth.
    const std::string stateUnknown = "the change was written to " + requestedPath +
                                     ", but its new state cannot be read. Open the file again.";
    const std::string directory = DirectoryOf(path);
    if (fs.rename(temporary, path) != 0) {
        const int error = errno;
        abandon("the rename failed", error);
    }
    try {
        // Make the rename itself durable; the new file is in place whatever this says.
        SyncFolder(fs, directory);
        // The renamed file's own state, not whatever the path names by now.
        if (fs.fstat(fd.get(), &current) != 0 && fs.stat(path, &current) != 0) throw FileError(stateUnknown);
        // A failing close cannot take the new file back.
        fs.close(fd.release());
    } catch (const FileError&) {
        throw;
    } catch (...) {
        throw FileError(stateUnknown);
    }
    return StampOf(current);
}

FileStamp ReplaceFile(const std::string& path, const FileStamp& expected, std::span<const std::uint8_t> bytes,
                      FileSystem& fs) {
    return ReplaceFile(
        path, expected, [bytes](ByteSink& sink) { sink.write(bytes); }, fs);
}

} // namespace velkar
