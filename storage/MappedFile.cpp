/*
 * Maps a whole file read-only and turns a SIGBUS, which occurs when the file shrinks under the
 * mapping, into a FileError. ReadMapped pushes a Guard onto a per-thread stack linked through
 * outer. The process-wide handler jumps back into the innermost guard when the faulting address
 * lies in its bytes. MappedReadOf walks the same stack to find which mapped file a span belongs
 * to. KeepOnly and KeepBefore share dropped_ and populated_, which only grow.
 */
#include "storage/MappedFile.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>

#include "storage/Descriptor.h"
#include "storage/FileError.h"
#include "storage/ReaderLock.h"

namespace velkar {
namespace {

// The read that runs under ReadMapped on this thread, if any.
struct Guard {
    // Filled by sigsetjmp in ReadMapped; the handler jumps back here.
    sigjmp_buf jump;
    const MappedFile* file;
    const std::uint8_t* begin;
    std::size_t size;
    // The guard of an enclosing ReadMapped on this thread, or null.
    Guard* outer;
};
// SIGBUS from a memory access goes to the faulting thread, so each thread needs only its own stack
// of guards.
thread_local Guard* activeGuard = nullptr;

void OnBusError(int, siginfo_t* info, void*) {
    Guard* guard = activeGuard;
    const auto* at = static_cast<const std::uint8_t*>(info->si_addr);
    // si_addr is the faulting address. Only the innermost guard's range is checked.
    if (guard && at >= guard->begin && at < guard->begin + guard->size) siglongjmp(guard->jump, 1);
    // Not a read of ours: the default action, when the access is repeated on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // Once the default action is back, the repeated access ends the process.
    sigaction(SIGBUS, &fallback, nullptr);
}

void InstallBusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_SIGINFO is needed for si_addr to be delivered.
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
    });
}

} // namespace

MappedFile::MappedFile(const std::string& path, FileSystem& fs, Pages pages, Lock lock) : fs_(fs), path_(path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int raw = fs.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (raw < 0) FailWithErrno("cannot open", path, errno);
    Descriptor fd(fs, raw);
    struct stat st;
    if (fs.fstat(fd.get(), &st) != 0) FailWithErrno("cannot read the state of", path, errno);
    if (!S_ISREG(st.st_mode)) throw FileError("cannot open " + path + ": not a regular file");
    if (lock == Lock::Shared) {
        LockForReading(fs, fd.get(), path);
        // The state that counts is the one under the lock.
        if (fs.fstat(fd.get(), &st) != 0) FailWithErrno("cannot read the state of", path, errno);
    }
    if (st.st_size > INT32_MAX)
        throw FileError("cannot open " + path + ": the file has " + std::to_string(st.st_size) +
                        " bytes, more than the 2147483647 a 32-bit offset can address");
    stamp_ = StampOf(st);
    // mmap refuses a length of 0, so an empty file keeps data_ null. Its descriptor, and with it
    // any shared lock, is closed on return.
    if (st.st_size == 0) return;
    const int flags = MAP_PRIVATE | (pages == Pages::AllAtOnce ? MAP_POPULATE : 0);
    void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, flags, fd.get(), 0);
    if (data == MAP_FAILED) FailWithErrno("cannot map", path, errno);
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = static_cast<std::size_t>(st.st_size);
    // Without a lock, the descriptor closes at the end of the constructor; the mapping stays valid
    // without it.
    if (lock == Lock::Shared) lockedFd_ = fd.release();
}

MappedFile::~MappedFile() { Release(); }

bool MappedFile::changedOnDisk() const {
    struct stat st;
    // A path that cannot be stat'ed counts as changed.
    if (fs_.stat(path_, &st) != 0) return true;
    return !(StampOf(st) == stamp_);
}

void MappedFile::KeepOnly(std::int64_t from, std::int64_t to) {
    if (!data_) return;
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* base = const_cast<std::uint8_t*>(data_);
    const auto clamp = [&](std::int64_t v) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(size_)));
    };
    // `from` is rounded down to a page boundary. For example, with 4096-byte pages, from = 10000
    // gives 8192, and [dropped_, 8192) is released.
    const std::size_t drop = clamp(from) / page * page;
    if (drop > dropped_) {
        madvise(base + dropped_, drop - dropped_, MADV_DONTNEED);
        dropped_ = drop;
    }
    // `to` is rounded up, then capped at the size. For example, to = 10000 gives 12288, capped to
    // 11000 for an 11000-byte file.
    const std::size_t fill = std::min(size_, (clamp(to) + page - 1) / page * page);
    const std::size_t start = std::max(populated_, dropped_);
    if (fill > start) {
#ifdef MADV_POPULATE_READ
        // Where MADV_POPULATE_READ is not defined, populated_ still advances and pages come in on
        // touch.
        madvise(base + start, fill - start, MADV_POPULATE_READ);
#endif
        populated_ = fill;
    }
}

void MappedFile::KeepBefore(std::int64_t offset) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(size_)));
    // This only raises dropped_, so later KeepOnly calls release nothing below it. For example,
    // offset 5000 keeps page 0 resident.
    dropped_ = std::max(dropped_, at / page * page);
}

void MappedFile::Release() {
    if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    // Closing the descriptor gives up its flock.
    if (lockedFd_ >= 0) fs_.close(lockedFd_);
    lockedFd_ = -1;
}

void ReadMapped(const MappedFile& file, const std::function<void()>& read) {
    InstallBusHandler();
    Guard guard;
    guard.file = &file;
    guard.begin = file.bytes().data();
    guard.size = file.bytes().size();
    Guard* const outer = activeGuard;
    guard.outer = outer;
    // savemask 1 restores the signal mask on the jump, so SIGBUS, which is blocked inside the
    // handler, is unblocked again.
    if (sigsetjmp(guard.jump, 1) != 0) {
        activeGuard = outer;
        throw FileError(file.path() + " became shorter while it was being read; run again");
    }
    activeGuard = &guard;
    try {
        read();
    } catch (...) {
        activeGuard = outer;
        throw;
    }
    activeGuard = outer;
}

const MappedFile* MappedReadOf(std::span<const std::uint8_t> bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    for (const Guard* guard = activeGuard; guard; guard = guard->outer) {
        const auto begin = reinterpret_cast<std::uintptr_t>(guard->begin);
        // The range is checked without overflow. For example, with begin 1000 and size 100, 10
        // bytes at 1090 fit (90 <= 90), but 11 bytes do not.
        if (at >= begin && bytes.size() <= guard->size && at - begin <= guard->size - bytes.size()) return guard->file;
    }
    return nullptr;
}

} // namespace velkar
