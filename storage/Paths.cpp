/*
 * Resolves symbolic links with realpath and splits a path at its last slash.
 */
#include "storage/Paths.h"

#include <climits>
#include <cstdlib>

namespace velkar {

std::string ResolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer)) return buffer;
    return path;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/x" gives "/" rather than an empty folder.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace velkar
