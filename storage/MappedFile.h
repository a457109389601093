#pragma once
// The way the program reads a whole collision file from disk: a read-only
// mapping of the whole file, read in place from the page cache. Readers of a
// few records at known offsets (a search, a restore) read them through
// ReadOnlyFile instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

class MappedFile {
public:
    // How the pages come in: as they are touched, or all at once for a
    // reader that goes through the whole file.
    enum class Pages { OnTouch, AllAtOnce };
    // Whether writers are kept out while this lives: a reader of the file
    // takes a shared lock (see LockForReading); a writer that maps the file
    // it is about to replace takes none, since it holds the exclusive one.
    enum class Lock { None, Shared };

    // Opens `path` without blocking and maps it. Throws FileError when it
    // cannot be opened or mapped, is not a regular file (a FIFO or a device
    // is refused, never waited on), or is larger than a 32-bit offset can
    // address; with Lock::Shared also as LockForReading does. An empty file
    // gives no bytes.
    explicit MappedFile(const std::string& path, FileSystem& fs = SystemFileSystem(), Pages pages = Pages::OnTouch,
                        Lock lock = Lock::None);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    // The file's stamp when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // The mapped bytes; empty after Release().
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // For a reader that goes through the file once, front to back: gives
    // back the pages before `from` and brings in those up to `to` (clamped to
    // the file), so that only that stretch stays resident. Advice only: a
    // system that does not take it reads the pages as they are touched.
    void KeepOnly(std::int64_t from, std::int64_t to);
    // Keeps the pages before `offset` out of what KeepOnly gives back, for
    // a reader that still reads there while the walk goes on.
    void KeepBefore(std::int64_t offset);
    // Unmaps the file before this goes, to give its pages back early, and
    // lets writers in.
    void Release();
    // Whether the file on disk is no longer the one opened (another
    // program wrote or replaced it, or it cannot be seen now): a read of it
    // that failed may have seen a change half made.
    bool changedOnDisk() const;

private:
    FileSystem& fs_;
    std::string path_;
    FileStamp stamp_;
    int lockedFd_ = -1; // held open for the shared lock
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t dropped_ = 0, populated_ = 0; // page-aligned ends of what KeepOnly did
};

// Runs `read`, which reads `file`'s bytes. Should the file become shorter on
// disk meanwhile, the read of a vanished page (SIGBUS) ends `read` and throws
// FileError saying so. `read` is then left without unwinding: it must hold
// nothing whose loss matters more than a little memory; exceptions it throws
// pass through.
void ReadMapped(const MappedFile& file, const std::function<void()>& read);

// The file whose bytes `bytes` lie in, when a ReadMapped of it runs on this
// thread; else null. A read that hands part of its work to another thread
// runs that part under ReadMapped of this file there too.
const MappedFile* MappedReadOf(std::span<const std::uint8_t> bytes);

} // namespace velkar
