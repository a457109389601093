/*
 * Keeps and finds the copy of new contents that an in-place overwrite leaves beside a file. A
 * writer names the copy with NewRecoveryPathFor and records its length, SHA-256 and path on the
 * file with MarkRecoveryFile. FindRecoveryFile follows that mark, or scans the folder by name
 * where the file system takes no marks, and trusts a copy only once Distrust finds nothing against
 * it. SettleRecoveryFile for writers and RequireNoInterruptedChange for readers build on it and
 * pass ignored copies to Notice.
 */
#include "storage/RecoveryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "storage/Descriptor.h"
#include "storage/FileError.h"
#include "storage/Notice.h"
#include "storage/Paths.h"

namespace velkar {
namespace {

// The same two pieces build names in NewRecoveryPathFor and RecoveryPathFor and select them in
// CopiesBeside.
constexpr std::string_view kPrefix = ".klz-", kSuffix = ".recover";

// The digest of the first `size` bytes of the open file; nothing when they cannot be read.
std::optional<Sha256::Digest> DigestOf(FileSystem& fs, int fd, off_t size) {
    // Reads at most 1 MiB at a time, so memory stays the same for any size: 2.5 MiB takes reads of
    // 1, 1 and 0.5 MiB.
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    Sha256 hash;
    for (off_t at = 0; at < size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(buffer.size())));
        try {
            // The empty path is never shown, since the FileError is caught here; a file that ends
            // before `size` also gives nothing.
            ReadFully(fs, fd, buffer.data(), n, at, "");
        } catch (const FileError&) {
            return std::nullopt;
        }
        hash.update({buffer.data(), n});
        at += static_cast<off_t>(n);
    }
    return hash.finish();
}

// `size` is the length of the new contents: the copy's own, or the mark's when the copy cannot be
// opened.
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

// What the mark on a file says.
struct Mark {
    std::string copy;
    off_t length = -1;
    std::string digest; // hexadecimal
};

// Unsupported means the file system takes no marks, so the copy must be looked for by name.
enum class MarkState { None, Present, Unsupported };

// Reads the mark of `fd`; a mark that cannot be read or parsed counts as none.
MarkState ReadMark(FileSystem& fs, int fd, Mark& mark) {
    std::vector<char> value(4096 + 128);
    const ssize_t got = fs.fgetxattr(fd, kRecoveryMarkName, value.data(), value.size());
    // Only ENOTSUP and EOPNOTSUPP mean no marks at all; any other failure, such as a file without
    // the attribute, counts as no mark.
    if (got < 0) return errno == ENOTSUP || errno == EOPNOTSUPP ? MarkState::Unsupported : MarkState::None;
    // "<length> <64 hexadecimal digits> <path of the copy>"
    const std::string_view text(value.data(), static_cast<std::size_t>(got));
    const auto space = text.find(' ');
    if (space == std::string_view::npos) return MarkState::None;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + space, mark.length);
    // The number must end exactly at the space, and a negative one is refused.
    if (ec != std::errc() || end != text.data() + space || mark.length < 0) return MarkState::None;
    // With the first space at index s, the digest fills s+1 to s+64, a space sits at s+65, and at
    // least one character of path follows.
    if (text.size() < space + 1 + 64 + 2 || text[space + 65] != ' ') return MarkState::None;
    mark.digest = std::string(text.substr(space + 1, 64));
    mark.copy = std::string(text.substr(space + 66));
    return mark.copy.starts_with('/') ? MarkState::Present : MarkState::None;
}

// Why the copy at `copy`, open as `fd` (or not, errno telling why), is not
// one this program made for the file of state `file`; empty when it is.
std::string Distrust(FileSystem& fs, int fd, const struct stat& file, const Mark* mark, struct stat& st) {
    // Checks run cheapest first, reading the copy's contents last; errno still holds the failed
    // open's reason, ELOOP coming from O_NOFOLLOW on a symbolic link.
    if (fd < 0) return errno == ELOOP ? "it is a symbolic link" : "it cannot be opened";
    if (fs.fstat(fd, &st) != 0) return "its state cannot be read";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_nlink != 1) return "it has other names";
    // Either the file's owner or the effective user of this process may own the copy.
    if (st.st_uid != file.st_uid && st.st_uid != ::geteuid()) return "it belongs to another user";
    if ((st.st_mode & 022) != 0) return "others may write it";
    // Without a mark there is no length or digest to compare, so a copy found by name passes on
    // the checks above.
    if (!mark) return {};
    if (st.st_size != mark->length) return "its length is not the one recorded on the file";
    const auto digest = DigestOf(fs, fd, st.st_size);
    if (!digest || Sha256::Hex(*digest) != mark->digest) return "its contents are not the ones recorded on the file";
    return {};
}

// The copies an interrupted change may have left beside the file where the
// file system takes no mark: ".klz-<inode>-<hex>.recover", or the older
// ".klz-<inode>.recover".
std::vector<std::string> CopiesBeside(const std::string& resolved, ino_t inode) {
    const std::string dir = DirectoryOf(resolved);
    // For inode 1234 the stem is ".klz-1234"; ".klz-12345.recover" then leaves the middle "5" and
    // is refused.
    const std::string stem = std::string(kPrefix) + std::to_string(static_cast<unsigned long long>(inode));
    std::vector<std::string> copies;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return copies;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.starts_with(stem) || !name.ends_with(kSuffix)) continue;
        const std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - kSuffix.size());
        // Accepted middles are empty (the older name) or '-' followed by lowercase hexadecimal
        // digits; a lone '-' or uppercase digits are refused.
        if (middle.empty() || (middle.size() > 1 && middle[0] == '-' &&
                               middle.substr(1).find_first_not_of("0123456789abcdef") == std::string_view::npos))
            copies.push_back(dir + "/" + std::string(name));
    }
    ::closedir(d);
    return copies;
}

} // namespace

std::string NewRecoveryPathFor(const std::string& path, ino_t inode) {
    unsigned char random[16];
    // getrandom may return fewer bytes or be interrupted, so it is called until all 16 are in; a
    // return of zero is reported as EIO.
    for (std::size_t got = 0; got < sizeof random;) {
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FailWithErrno("cannot make a name for the recovery file of", path, n < 0 ? errno : EIO);
        got += static_cast<std::size_t>(n);
    }
    std::string name = DirectoryOf(path) + "/" + std::string(kPrefix) +
                       std::to_string(static_cast<unsigned long long>(inode)) + "-";
    for (const unsigned char byte : random) {
        char digits[3];
        // Each byte becomes two lowercase digits, so 16 bytes give 32; `digits` holds two
        // characters and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        name += digits;
    }
    return name + std::string(kSuffix);
}

std::string RecoveryPathFor(const std::string& path, ino_t inode) {
    return DirectoryOf(path) + "/" + std::string(kPrefix) + std::to_string(static_cast<unsigned long long>(inode)) +
           std::string(kSuffix);
}

bool MarkRecoveryFile(FileSystem& fs, int fd, const std::string& copy, off_t length, const Sha256::Digest& digest) {
    // The layout ReadMark parses, for example "5 <64 digits> /d/.klz-7-<hex>.recover"; flag 0
    // creates the attribute or replaces it.
    const std::string value = std::to_string(length) + " " + Sha256::Hex(digest) + " " + copy;
    return fs.fsetxattr(fd, kRecoveryMarkName, value.data(), value.size(), 0) == 0;
}

void UnmarkRecoveryFile(FileSystem& fs, int fd) { fs.fremovexattr(fd, kRecoveryMarkName); }

std::optional<RecoveryFile> FindRecoveryFile(FileSystem& fs, int fd, const std::string& path,
                                             const std::string& resolved, std::string* notOurs) {
    try {
        struct stat file;
        if (fs.fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
        Mark mark;
        const MarkState state = ReadMark(fs, fd, mark);
        std::vector<std::string> candidates;
        // A mark gives one candidate and no mark support a folder scan; a file system that takes
        // marks but shows none gives no candidates.
        if (state == MarkState::Present) candidates.push_back(mark.copy);
        else if (state == MarkState::Unsupported) candidates = CopiesBeside(resolved, file.st_ino);
        for (const std::string& candidate : candidates) {
            const Descriptor copy(fs, fs.open(candidate, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
            // A copy removed by hand settled the change: the mark left behind means nothing.
            if (copy.get() < 0 && errno == ENOENT) continue;
            const Mark* proof = state == MarkState::Present ? &mark : nullptr;
            if (copy.get() < 0 && errno == EACCES && proof) {
                // Made by a writer of the file, but only it may read the copy: this
                // reader cannot check it, and must not take the file as whole.
                RecoveryFile found;
                found.path = candidate;
                found.message = MessageFor(path, found, proof->length);
                return found;
            }
            struct stat st {};
            const std::string why = Distrust(fs, copy.get(), file, proof, st);
            if (!why.empty()) {
                // Each distrusted candidate overwrites notOurs, so only the last one is described.
                if (notOurs)
                    *notOurs = candidate + " is not a recovery file that this program made for " + path + " (" + why +
                               "); it was ignored.";
                continue;
            }
            RecoveryFile found;
            found.path = candidate;
            // Copies of another length cannot match, so matchesFile stays false without reading
            // either file.
            if (st.st_size == file.st_size) {
                const auto fileDigest = DigestOf(fs, fd, file.st_size);
                // With a mark, Distrust already proved the copy has the mark's digest, so only the
                // file is hashed; without one both are hashed.
                if (proof) found.matchesFile = fileDigest && Sha256::Hex(*fileDigest) == mark.digest;
                else found.matchesFile = fileDigest && fileDigest == DigestOf(fs, copy.get(), st.st_size);
            }
            found.message = MessageFor(path, found, st.st_size);
            return found;
        }
        return std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<RecoveryFile> FindRecoveryFile(const std::string& requestedPath, FileSystem& fs, std::string* notOurs) {
    // Messages use the name as given; the folder scan uses the resolved one, where the copies lie.
    const std::string path = ResolvedPath(requestedPath);
    struct stat st;
    // A FIFO or a device is not opened: opening one can block or act.
    if (fs.stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const Descriptor fd(fs, fs.open(path, O_RDONLY | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    return FindRecoveryFile(fs, fd.get(), requestedPath, path, notOurs);
}

void SettleRecoveryFile(FileSystem& fs, int fd, const std::string& path, const std::string& resolved) {
    std::string notOurs;
    const std::optional<RecoveryFile> found = FindRecoveryFile(fs, fd, path, resolved, &notOurs);
    if (!notOurs.empty()) Notice(notOurs);
    if (!found) return;
    // The mark stays: removing it would change the file's state, and without its copy it means nothing.
    if (found->matchesFile && fs.unlink(found->path) == 0) return;
    // A matching copy whose removal fails also throws here, so the writer stops while that copy
    // remains.
    throw FileError(found->message + " Nothing was written.");
}

void RequireNoInterruptedChange(FileSystem& fs, int fd, const std::string& path) {
    std::string notOurs;
    // A matching copy is left in place: only writers remove it, and a whole file can be read as it
    // is.
    const std::optional<RecoveryFile> found = FindRecoveryFile(fs, fd, path, ResolvedPath(path), &notOurs);
    if (!notOurs.empty()) Notice(notOurs);
    if (found && !found->matchesFile) throw FileError(found->message);
}

} // namespace velkar
