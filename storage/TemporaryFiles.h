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
// id>.<12 hex digits>.tmp" for this file) whose process no longer runs; a
// live one may be writing its file right now. Best effort: fails silently.
void RemoveAbandonedTemporaries(const std::string& path, FileSystem& fs);

} // namespace velkar
