/*
 * Copies a stream into an anonymous memfd file and returns a /proc/self/fd path to it, so that a
 * pipe or standard input can be opened by path like a regular file. Zero blocks are skipped to
 * leave holes, the length is set at the end, and the read stops one byte past the limit.
 */
#include "cli/StreamCopy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Error.h"
#include "storage/Descriptor.h"
#include "storage/FileError.h"

namespace velkar::cli {
namespace {

// Compares the block with itself shifted by one byte: when the first byte is zero, each byte
// equals the next only if all are zero. An empty block counts as all zero.
bool AllZero(const char* bytes, std::size_t length) {
    return length == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, length - 1) == 0);
}

} // namespace

std::string KeepStream(int fd, const std::string& shown, std::int64_t limit) {
    // MFD_CLOEXEC keeps the descriptor out of any program this process starts.
    const int raw = memfd_create("klztool-stdin", MFD_CLOEXEC);
    if (raw < 0) throw FileError("cannot keep " + shown + ": " + std::strerror(errno));
    Descriptor kept(SystemFileSystem(), raw);
    std::vector<char> buffer(std::size_t{1} << 20);
    std::int64_t size = 0;
    for (;;) {
        // One byte past the limit is enough to know that the stream is too long.
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), limit + 1 - size));
        // For example, with limit 100 and 90 bytes kept, at most 11 bytes are asked for, so a
        // 101st byte is enough to show the stream is too long.
        const ssize_t n = read(fd, buffer.data(), wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError("cannot read " + shown + ": " + std::strerror(errno));
        if (n == 0) break;
        if (size + n > limit)
            throw FileError(ErrorKind::Overflow, "cannot read " + shown + ": it holds more than the " +
                                                     std::to_string(limit) + " bytes that a collision file can have");
        // A block that is all zeros is not written, so it stays a hole. `size` still grows, and
        // ftruncate at the end gives the file its full length.
        if (!AllZero(buffer.data(), static_cast<std::size_t>(n))) {
            for (ssize_t done = 0; done < n;) {
                // Writing at size + done places each block at its offset in the stream whatever
                // holes lie before it. A partial write continues from where it stopped.
                const ssize_t w = pwrite(kept.get(), buffer.data() + done, static_cast<std::size_t>(n - done),
                                         static_cast<off_t>(size + done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) throw FileError("cannot keep " + shown + ": " + std::strerror(errno));
                done += w;
            }
        }
        size += n;
    }
    // The zeros at the end, which were not written.
    if (ftruncate(kept.get(), static_cast<off_t>(size)) != 0)
        throw FileError("cannot keep " + shown + ": " + std::strerror(errno));
    // release hands the descriptor over without closing it, so it stays open for the rest of the
    // run and the path keeps opening the file.
    return "/proc/self/fd/" + std::to_string(kept.release());
}

} // namespace velkar::cli
