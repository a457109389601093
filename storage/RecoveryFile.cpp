#include "storage/RecoveryFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "storage/Descriptor.h"
#include "storage/FileError.h"
#include "storage/Paths.h"
#include "storage/TemporaryFiles.h"

namespace velkar {
namespace {

// Whether the two open files hold the same bytes; false when either cannot be read.
bool SameBytes(FileSystem& fs, int a, int b, off_t size) {
    std::vector<std::uint8_t> left(std::size_t{1} << 20), right(left.size());
    for (off_t at = 0; at < size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(left.size())));
        try {
            ReadFully(fs, a, left.data(), n, at, "");
            ReadFully(fs, b, right.data(), n, at, "");
        } catch (const FileError&) {
            return false;
        }
        if (!std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n), right.begin())) return false;
        at += static_cast<off_t>(n);
    }
    return true;
}

std::string MessageFor(const std::string& file, const RecoveryFile& found, off_t size) {
    if (found.matchesFile)
        return "a change to " + file + " was completed, but its copy " + found.path +
               " was not removed; the file is whole, and the copy can be removed.";
    return "a change to " + file + " was interrupted: the file may hold a mix of its old and new contents. " +
           found.path + " holds the complete new contents (" + std::to_string(size) +
           " bytes). To put them in place, copy them over the file's contents (for example: cat '" + found.path +
           "' > '" + file + "') and then remove " + found.path + "; to keep the file as it is instead, remove " +
           found.path + ".";
}

} // namespace

std::string RecoveryPathFor(const std::string& path, ino_t inode) {
    return DirectoryOf(path) + "/.klz-" + std::to_string(static_cast<unsigned long long>(inode)) + ".recover";
}

std::optional<RecoveryFile> FindRecoveryFile(const std::string& requestedPath, FileSystem& fs) {
    try {
        const std::string path = ResolvedPath(requestedPath);
        struct stat file, copy;
        if (fs.stat(path, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
        RecoveryFile found;
        found.path = RecoveryPathFor(path, file.st_ino);
        if (fs.stat(found.path, &copy) != 0 || !S_ISREG(copy.st_mode)) return std::nullopt;
        if (copy.st_size == file.st_size) {
            Descriptor a(fs, fs.open(path, O_RDONLY | O_NONBLOCK));
            Descriptor b(fs, fs.open(found.path, O_RDONLY | O_NONBLOCK));
            found.matchesFile = a.get() >= 0 && b.get() >= 0 && SameBytes(fs, a.get(), b.get(), file.st_size);
        }
        found.message = MessageFor(requestedPath, found, copy.st_size);
        return found;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void SettleRecoveryFile(const std::string& path, FileSystem& fs) {
    const std::optional<RecoveryFile> found = FindRecoveryFile(path, fs);
    if (!found) return;
    if (found->matchesFile && fs.unlink(found->path) == 0) return;
    throw FileError(found->message + " Nothing was written.");
}

} // namespace velkar
