#include "storage/NewFile.h"

#include <fcntl.h>

#include <cerrno>

#include "storage/Descriptor.h"
#include "storage/FileError.h"
#include "storage/Paths.h"
#include "storage/TemporaryFiles.h"

namespace velkar {

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs) {
    const std::string temporary = TemporaryPathBeside(path);
    const int raw = fs.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (raw < 0) FailWithErrno("cannot create", path, errno);
    Descriptor fd(fs, raw);
    auto abandon = [&](const char* what, int error) {
        fs.close(fd.release());
        fs.unlink(temporary);
        FailWithErrno(what, path, error);
    };
    if (!WriteFully(fs, fd.get(), bytes.data(), bytes.size(), 0)) abandon("cannot write", errno ? errno : EIO);
    if (fs.fsync(fd.get()) != 0) abandon("cannot write", errno);
    if (fs.close(fd.release()) != 0) {
        const int error = errno;
        fs.unlink(temporary);
        FailWithErrno("cannot write", path, error);
    }
    // A link, unlike a rename, never takes the place of a file that is there.
    const bool placed = fs.link(temporary, path) == 0;
    const int error = errno;
    fs.unlink(temporary);
    if (!placed && error == EEXIST) return false;
    if (!placed) FailWithErrno("cannot create", path, error);
    // Make the new name durable; the file is in place whatever this says.
    const int folder = fs.open(DirectoryOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fs.fsync(folder);
        fs.close(folder);
    }
    return true;
}

} // namespace velkar
