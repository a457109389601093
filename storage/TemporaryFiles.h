#pragma once
// The temporary files that writers put beside the file they change.
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// A new name for a temporary file in the folder of `path`, short whatever
// the length of the file's own name: ".klz-<process id>-<12 hex digits>.tmp".
std::string TemporaryPathBeside(const std::string& path);

// Removes the temporary files that writers killed earlier left in the folder
// of `path`: names of the pattern above (or of the older ".<name>.<process
// id>.<12 hex digits>.tmp" for this file) that are regular files with one
// name, owned by the running user, and not locked. Every writer holds an
// exclusive lock (flock) on its temporary file for the file's whole life,
// so a locked one is being written right now, in whatever process or pid
// namespace; an empty one younger than a minute may not be locked yet, and
// stays too. Best effort: fails silently.
void RemoveAbandonedTemporaries(const std::string& path, FileSystem& fs);

} // namespace velkar
