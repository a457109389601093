#pragma once
// Reading a whole file, writing a few bytes in place, and replacing a file
// atomically; all through the FileSystem seam, all checking first that the
// file is still the one that was read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "model/FileStamp.h"
#include "model/FileSystem.h"

namespace velkar {

// The stamp that `st` describes.
FileStamp StampOf(const struct stat& st);

// Leaves new elements uninitialised: a whole file is read over them at once,
// and clearing a large buffer first would cost as much again.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using FileBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Throws FileError, saying that another program changed the file at `path`
// and that it must be opened again, when its stamp `now` is not `expected`.
void RequireUnchanged(const FileStamp& now, const FileStamp& expected, const std::string& path);

// A file opened for reading through the seam, closed when this goes.
class ReadOnlyFile {
public:
    // Opens `path`; throws FileError when it cannot.
    explicit ReadOnlyFile(const std::string& path, FileSystem& fs = SystemFileSystem());
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int descriptor() const { return fd_; }
    // The file's state now; throws FileError when it cannot be read.
    struct stat status();
    // Exactly `length` bytes at `offset` into `data`; throws FileError when a
    // read fails or the file ends first.
    void read(std::uint8_t* data, std::size_t length, std::int64_t offset);

private:
    FileSystem& fs_;
    std::string path_;
    int fd_;
};

struct FileContents {
    FileBytes bytes;
    FileStamp stamp;
};

// The whole file at `path`, read with one read into memory. Throws FileError
// when it cannot be opened or read, is not a regular file, or is larger than
// a 32-bit offset can address.
FileContents ReadWholeFile(const std::string& path, FileSystem& fs = SystemFileSystem());

// The stamp of the file at `path` now; throws FileError when it cannot be read.
FileStamp CurrentStamp(const std::string& path, FileSystem& fs = SystemFileSystem());

// Bytes to put at one offset of a file.
struct Patch {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
};

// Writes each patch into the existing file at `path`, which keeps its length,
// with one opening of the file and one write over the stretch the patches
// span. Returns the file's new stamp. Throws
// FileError, with the file unchanged, when the file's stamp is not `expected`
// (another program changed it), when a patch would reach past its end, or
// when a file operation fails; FileError saying that the change was written
// when only the file's new stamp cannot be read.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected,
                       std::span<const Patch> patches, FileSystem& fs = SystemFileSystem());

// WriteInPlace with one patch.
FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::int64_t offset,
                       std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

// Replaces the file at `path` by `bytes`: writes a temporary file beside it,
// syncs it, gives it the original's permission bits and renames it over the
// original. Returns the new file's stamp. Throws FileError, with the original
// unchanged and no temporary file left, when the original's stamp is not
// `expected` or any step before the rename fails.
FileStamp ReplaceFile(const std::string& path, const FileStamp& expected,
                      std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

} // namespace velkar
