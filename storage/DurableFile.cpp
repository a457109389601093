/*
 * Replaces a small file by writing a temporary file beside it, syncing it and renaming it over the
 * target. Any failure up to the rename removes the temporary file and throws.
 */
#include "storage/DurableFile.h"

#include <fcntl.h>

#include <cerrno>

#include "storage/Descriptor.h"
#include "storage/Paths.h"

namespace velkar {

void WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs) {
    const std::string temporary = path + ".new";
    // O_TRUNC discards whatever an earlier failed attempt left under the same name.
    Descriptor fd(fs, fs.open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) FailWithErrno("cannot create", temporary, errno);
    auto abandon = [&](const char* what) {
        // Saved first, because close and unlink below may overwrite errno.
        const int error = errno;
        fs.close(fd.release());
        fs.unlink(temporary);
        FailWithErrno(what, temporary, error);
    };
    if (!WriteFully(fs, fd.get(), bytes.data(), bytes.size(), 0)) abandon("cannot write");
    if (fs.fsync(fd.get()) != 0) abandon("cannot sync");
    if (fs.rename(temporary, path) != 0) abandon("cannot rename");
    fs.close(fd.release());
    // Makes the rename durable; the new file is in place whatever this says.
    const int folder = fs.open(DirectoryOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fs.fsync(folder);
        fs.close(folder);
    }
}

} // namespace velkar
