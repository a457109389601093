#include "storage/FileAttributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "storage/Descriptor.h"
#include "storage/RecoveryFile.h"

namespace velkar {
namespace {

// The names of the extended attributes of `fd`; nothing when it has none or
// the file system keeps none; false when they cannot be listed.
bool AttributeNames(FileSystem& fs, int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = fs.flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        if (size == 0) return true;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = fs.flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue; // it grew meanwhile
        if (got < 0) return false;
        list.resize(static_cast<std::size_t>(got));
        break;
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        // A mark of an overwrite in progress belongs to the file it was made on.
        if (!name.empty() && name != kRecoveryMarkName) names.push_back(name);
    }
    return true;
}

// The value of attribute `name` of `fd`; false when it cannot be read.
bool AttributeValue(FileSystem& fs, int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = fs.fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = fs.fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

bool CopyAttributes(FileSystem& fs, int from, int to) {
    std::vector<std::string> wanted, present;
    if (!AttributeNames(fs, from, wanted) || !AttributeNames(fs, to, present)) return false;
    // One the new file got from its folder (a default access list, say) but
    // the original lacks would change who may do what.
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fs.fremovexattr(to, name.c_str()) != 0)
            return false;
    std::vector<char> value, current;
    for (const std::string& name : wanted) {
        if (!AttributeValue(fs, from, name, value)) return false;
        // The system sets some itself (a security label); one that is already right needs no permission.
        if (AttributeValue(fs, to, name, current) && current == value) continue;
        if (fs.fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

} // namespace

void CopyInodeFlags(int from, int to) {
    constexpr int kCarried = FS_NOATIME_FL | FS_NODUMP_FL | FS_SYNC_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL;
    int original = 0, fresh = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &original) != 0 || ::ioctl(to, FS_IOC_GETFLAGS, &fresh) != 0) return;
    int wanted = (fresh & ~kCarried) | (original & kCarried);
    if (wanted != fresh) ::ioctl(to, FS_IOC_SETFLAGS, &wanted);
}

bool CopyOwnerAndAttributes(FileSystem& fs, int from, const struct stat& original, int to, const std::string& failed) {
    bool complete = true;
    struct stat fresh;
    if (fs.fstat(to, &fresh) != 0) FailWithErrno(failed + ": cannot read the state of the temporary file", "", errno);
    // Before the attributes and the permission bits: a change of owner clears some of both.
    if ((fresh.st_uid != original.st_uid || fresh.st_gid != original.st_gid) &&
        fs.fchown(to, original.st_uid, original.st_gid) != 0)
        complete = false;
    if (complete && !CopyAttributes(fs, from, to)) complete = false;
    if (fs.fchmod(to, original.st_mode & 07777) != 0)
        FailWithErrno(failed + ": cannot set the permissions of the temporary file", "", errno);
    return complete;
}

} // namespace velkar
