#pragma once
// How a reader keeps writers out while it reads a file.
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// Takes a shared lock (flock, which every writer's exclusive one keeps out;
// see WriteTarget) on the open file `fd`, named `path`, waiting a short
// while for a writer to finish, and then checks that no interrupted change
// left the file torn. The lock lasts until `fd` is closed. Throws FileError
// saying that the file is being written when a writer holds it longer, and
// with the recovery file's message (see RecoveryFile.h) when a change was
// cut short. A file system without locks is read without one.
void LockForReading(FileSystem& fs, int fd, const std::string& path);

} // namespace velkar
