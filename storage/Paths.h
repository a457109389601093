#pragma once
// Paths of the files that writers change, and of the folders they live in.
#include <string>

namespace velkar {

// The file a writer changes for `path`: a symbolic link is followed, so that
// the link stays and the file it names is written, and the files put beside
// it land in that file's folder. `path` itself when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

// The folder part of `path`: "." when it has none, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

} // namespace velkar
