#include "storage/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "storage/Descriptor.h"
#include "storage/FileError.h"
#include "storage/WriteTarget.h"

namespace velkar {

FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::span<const Patch> patches,
                       FileSystem& fs) {
    WriteTarget target(path, expected, fs);
    struct stat st = target.status();
    const int fd = target.fd();
    for (const Patch& patch : patches) {
        std::int64_t length = static_cast<std::int64_t>(patch.bytes.size());
        if (patch.offset < 0 || patch.offset > st.st_size || st.st_size - patch.offset < length)
            throw FileError("cannot write " + std::to_string(length) + " bytes at offset " +
                            std::to_string(patch.offset) + " of " + path + ": past the end of the file (" +
                            std::to_string(st.st_size) + " bytes); nothing was written");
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
        ReadFully(fs, fd, before.data(), before.size(), static_cast<off_t>(first), path);
        std::vector<std::uint8_t> stretch = before;
        for (const Patch& patch : patches)
            std::copy(patch.bytes.begin(), patch.bytes.end(), stretch.begin() + (patch.offset - first));
        std::size_t written = 0;
        if (!WriteFully(fs, fd, stretch.data(), stretch.size(), static_cast<off_t>(first), &written)) {
            int error = errno;
            // Only a write that reached the file is taken back: an untouched
            // file keeps its stamp, so trying again is not refused as a change
            // by another program.
            if (written > 0) WriteFully(fs, fd, before.data(), written, static_cast<off_t>(first));
            FailWithErrno("cannot write to", path, error);
        }
    }
    // Success is told only of a change that is on the disk.
    if (!patches.empty() && fs.fsync(fd) != 0) {
        int error = errno;
        throw FileError("the change was written to " + path +
                        ", but the system could not confirm that it reached "
                        "the disk (" +
                        std::strerror(error) + "). Open the file again and check it.");
    }
    // The bytes are in the file; the stamp they gave it is what the next
    // write will expect, so it must be known.
    if (fs.fstat(fd, &st) != 0 && fs.stat(target.path(), &st) != 0) {
        int error = errno;
        throw FileError("the change was written to " + path + ", but its new state cannot be read (" +
                        std::strerror(error) + "). Open the file again.");
    }
    return StampOf(st);
}

FileStamp WriteInPlace(const std::string& path, const FileStamp& expected, std::int64_t offset,
                       std::span<const std::uint8_t> bytes, FileSystem& fs) {
    const Patch patch{offset, {bytes.begin(), bytes.end()}};
    return WriteInPlace(path, expected, std::span<const Patch>(&patch, 1), fs);
}

} // namespace velkar
