#pragma once
// The copy of a file's new contents that a writer keeps beside it while it
// overwrites the file in place, so that an interrupted overwrite can be
// finished by hand, and the mark on the file that leads to it.
#include <sys/types.h>

#include <optional>
#include <string>

#include "storage/FileSystem.h"
#include "storage/Sha256.h"

namespace velkar {

// The extended attribute that marks a file being overwritten in place: the
// length and SHA-256 of its new contents and the path of the recovery file
// that holds them. On the inode, so that every name of the file leads to it.
inline constexpr const char* kRecoveryMarkName = "user.velkar.recover";

// A new name for the recovery file of the file at `path` whose inode is
// `inode`: ".klz-<inode>-<32 random hexadecimal digits>.recover" in the same
// folder, which no one can guess. Throws FileError when the system gives no
// random bytes.
std::string NewRecoveryPathFor(const std::string& path, ino_t inode);

// The name that an older version gave the recovery file: ".klz-<inode>.recover".
std::string RecoveryPathFor(const std::string& path, ino_t inode);

// Marks the open file `fd` as being overwritten with the `length` bytes of
// digest `digest` that the recovery file `copy` (an absolute path) holds; a
// sync of the file makes the mark durable. False when the file system takes
// no such mark (the recovery file is then found by its name beside the file).
bool MarkRecoveryFile(FileSystem& fs, int fd, const std::string& copy, off_t length, const Sha256::Digest& digest);

// Removes the mark of the open file `fd`; best effort.
void UnmarkRecoveryFile(FileSystem& fs, int fd);

// A recovery file found for a file.
struct RecoveryFile {
    std::string path;         // the recovery file
    bool matchesFile = false; // the file already holds exactly its contents
    std::string message;      // what it holds and how to put it in place, for the user
};

// The recovery file that an interrupted change left for the file at `path`
// (a symbolic link followed), or nothing when there is none or the file
// cannot be read. Found through the file's mark, or where the file system
// takes no mark, by its name beside the file. Only a copy that this program
// made for this file is trusted: a regular file with one name, opened
// without following a symbolic link, owned by the file's owner or the
// running user, writable by no one else, and (with a mark) of the length
// and digest the mark records. Anything else is ignored, and described in
// `notOurs` when given. When the file and the recovery file hold the same
// bytes, the change was complete and only the removal of the copy was
// interrupted. Never throws FileError.
std::optional<RecoveryFile> FindRecoveryFile(const std::string& path, FileSystem& fs = SystemFileSystem(),
                                             std::string* notOurs = nullptr);

// The same for the file open as `fd`, named `path` (as the user gave it) and
// `resolved` (its symbolic links followed).
std::optional<RecoveryFile> FindRecoveryFile(FileSystem& fs, int fd, const std::string& path,
                                             const std::string& resolved, std::string* notOurs = nullptr);

// For writers, with the file open as `fd`: removes a recovery file whose
// change was complete, and throws FileError with the recovery file's message
// when it was not (nothing may be written over a half-finished change). A
// copy that is not ours is ignored and named in a Notice.
void SettleRecoveryFile(FileSystem& fs, int fd, const std::string& path, const std::string& resolved);

// For readers, with the file open as `fd`: throws FileError with the
// recovery file's message when an interrupted change left the file torn. A
// copy that is not ours is ignored and named in a Notice.
void RequireNoInterruptedChange(FileSystem& fs, int fd, const std::string& path);

} // namespace velkar
