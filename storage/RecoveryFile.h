#pragma once
// The copy of a file's new contents that a writer keeps beside it while it
// overwrites the file in place, so that an interrupted overwrite can be
// finished by hand.
#include <sys/types.h>

#include <optional>
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// The name of the recovery file for the file at `path` whose inode is
// `inode`: ".klz-<inode>.recover" in the same folder, short whatever the
// length of the file's own name.
std::string RecoveryPathFor(const std::string& path, ino_t inode);

// A recovery file found beside a file.
struct RecoveryFile {
    std::string path;         // the recovery file
    bool matchesFile = false; // the file already holds exactly its contents
    std::string message;      // what it holds and how to put it in place, for the user
};

// The recovery file that an interrupted change left beside the file at
// `path` (a symbolic link followed), or nothing when there is none or the
// file cannot be read. When the file and the recovery file hold the same
// bytes, the change was complete and only the removal of the copy was
// interrupted. Never throws FileError.
std::optional<RecoveryFile> FindRecoveryFile(const std::string& path, FileSystem& fs = SystemFileSystem());

// For writers: removes a recovery file whose change was complete, and throws
// FileError with the recovery file's message when it was not (nothing may be
// written over a half-finished change).
void SettleRecoveryFile(const std::string& path, FileSystem& fs);

} // namespace velkar
