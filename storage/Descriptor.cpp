/*
 * Turns errno into FileError text and loops positioned reads and writes until the whole length is
 * done. A read that fails or reaches the end early throws, while a failed write returns false with
 * errno set and reports how many bytes did land.
 */
#include "storage/Descriptor.h"

#include <cstring>

#include "storage/FileError.h"

namespace velkar {

void FailWithErrno(const std::string& what, const std::string& path, int error) {
    throw FileError(what + (path.empty() ? "" : " " + path) + ": " + std::strerror(error));
}

void ReadFully(FileSystem& fs, int fd, std::uint8_t* data, std::size_t length, off_t offset, const std::string& path) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = fs.pread(fd, data + done, length - done, offset + static_cast<off_t>(done));
        // An interrupted call is retried at the same offset, since done has not moved.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailWithErrno("cannot read", path, errno);
        // A zero read means end of file; without this the loop would spin forever.
        if (n == 0) throw FileError("cannot read " + path + ": the file ended early");
        done += static_cast<std::size_t>(n);
    }
}

bool WriteFully(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length, off_t offset,
                std::size_t* written) {
    std::size_t ignored = 0;
    // Aliases the caller's counter when one is given, so progress made before a failure stays
    // visible.
    std::size_t& done = written ? *written : ignored;
    done = 0;
    while (done < length) {
        ssize_t n = fs.pwrite(fd, data + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that makes no progress would loop forever; it is reported as EIO so errno is
            // meaningful.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace velkar
