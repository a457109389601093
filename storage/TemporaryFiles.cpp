#include "storage/TemporaryFiles.h"

#include "storage/Paths.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

namespace velkar {

namespace {

constexpr std::string_view kPrefix = ".klz-";
constexpr std::string_view kSuffix = ".tmp";

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `rest` is "<pid><separator><12 hex digits>" with a process that has ended.
bool NamesAnEndedWriter(std::string_view rest, char separator) {
    const auto cut = rest.find(separator);
    if (cut == std::string_view::npos || cut == 0 || rest.size() - cut - 1 != 12) return false;
    for (char c : rest.substr(cut + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    int pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + cut, pid);
    if (ec != std::errc() || end != rest.data() + cut || pid <= 0) return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string TemporaryPathBeside(const std::string& path) {
    static std::mt19937_64 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, "%.*s%d-%012llx%.*s", static_cast<int>(kPrefix.size()), kPrefix.data(),
                  static_cast<int>(getpid()), static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull),
                  static_cast<int>(kSuffix.size()), kSuffix.data());
    return DirectoryOf(path) + "/" + name;
}

void RemoveAbandonedTemporaries(const std::string& path, FileSystem& fs) {
    const std::string dir = DirectoryOf(path);
    const std::string oldPrefix = "." + BaseOf(path) + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.ends_with(kSuffix)) continue;
        const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
        const bool abandoned = (stem.starts_with(kPrefix) && NamesAnEndedWriter(stem.substr(kPrefix.size()), '-')) ||
                               (stem.starts_with(oldPrefix) && NamesAnEndedWriter(stem.substr(oldPrefix.size()), '.'));
        if (abandoned) fs.unlink(dir + "/" + std::string(name));
    }
    ::closedir(d);
}

} // namespace velkar
