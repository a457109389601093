#include "storage/ReaderLock.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "storage/FileError.h"
#include "storage/RecoveryFile.h"

namespace velkar {

void LockForReading(FileSystem& fs, int fd, const std::string& path) {
    using Clock = std::chrono::steady_clock;
    // Writers hold their lock for as long as one write takes; longer is a writer that hangs.
    constexpr auto kWait = std::chrono::seconds(2);
    constexpr auto kStep = std::chrono::milliseconds(10);
    const auto until = Clock::now() + kWait;
    while (fs.flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // Without locks (or when taking one fails), the reader still sees a change by the file's stamp.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (Clock::now() >= until)
            throw FileError(path + " is being written by another program; try again when it has finished.");
        std::this_thread::sleep_for(kStep);
    }
    RequireNoInterruptedChange(fs, fd, path);
}

} // namespace velkar
