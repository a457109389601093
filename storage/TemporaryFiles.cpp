#include "storage/TemporaryFiles.h"

#include "storage/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>

#include "storage/Descriptor.h"

namespace velkar {

namespace {

constexpr std::string_view kPrefix = ".klz-";
constexpr std::string_view kSuffix = ".tmp";

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `rest` is "<pid><separator><12 hex digits>".
bool NamedLikeATemporary(std::string_view rest, char separator) {
    const auto cut = rest.find(separator);
    if (cut == std::string_view::npos || cut == 0 || rest.size() - cut - 1 != 12) return false;
    for (char c : rest.substr(cut + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    int pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + cut, pid);
    return ec == std::errc() && end == rest.data() + cut && pid > 0;
}

// Removes the temporary file `path` when a killed writer of ours left it:
// the pid in its name says nothing (it may be another namespace's), the
// writer's lock does.
void RemoveIfAbandoned(FileSystem& fs, const std::string& path) {
    const Descriptor fd(fs, fs.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) return;
    struct stat st;
    if (fs.fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return;
    // A writer creates its file first and locks it next: an empty file may be that moment.
    constexpr std::time_t kYoung = 60;
    if (st.st_size == 0 && std::time(nullptr) - st.st_mtim.tv_sec < kYoung) return;
    if (fs.flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // Still the file we locked: a name swapped meanwhile is left alone.
    struct stat named;
    if (fs.stat(path, &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) return;
    fs.unlink(path);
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
        const bool named = (stem.starts_with(kPrefix) && NamedLikeATemporary(stem.substr(kPrefix.size()), '-')) ||
                           (stem.starts_with(oldPrefix) && NamedLikeATemporary(stem.substr(oldPrefix.size()), '.'));
        if (named) RemoveIfAbandoned(fs, dir + "/" + std::string(name));
    }
    ::closedir(d);
}

} // namespace velkar
