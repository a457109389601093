/*
 * Picks the folder for state files from XDG_STATE_HOME or else HOME, and creates a folder along
 * with each missing parent.
 */
#include "storage/StateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "storage/Descriptor.h"

namespace velkar {
namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An unset or relative value counts as absent, so the next source is tried; an empty result
    // means neither is usable.
    if (!value || value[0] != '/') return {};
    return value;
}

} // namespace

std::string StateFolder() {
    if (std::string state = AbsoluteVariable("XDG_STATE_HOME"); !state.empty()) return state + "/velkar";
    if (std::string home = AbsoluteVariable("HOME"); !home.empty()) return home + "/.local/state/velkar";
    return {};
}

void MakeFolders(const std::string& folder) {
    // Starts after the leading slash: for "/a/b" it makes "/a", then "/a/b" once find returns npos
    // and substr takes the whole string.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A folder made by someone else in between is as good as our own.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) FailWithErrno("cannot create the folder", part, errno);
        if (slash == std::string::npos) return;
    }
}

} // namespace velkar
