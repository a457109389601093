#include "cli/FileLoading.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/UsageError.h"
#include "model/FormatError.h"
#include "text/TextError.h"

namespace velkar::cli {
namespace {

// Standard input copied into an anonymous file that stays open for the
// whole run, so that the search and the check can open it again.
std::string CopyStandardInput() {
    const int fd = memfd_create("klztool-stdin", MFD_CLOEXEC);
    if (fd < 0) throw FileError(std::string("cannot keep standard input: ") + std::strerror(errno));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(std::string("cannot read standard input: ") + std::strerror(errno));
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) throw FileError(std::string("cannot keep standard input: ") + std::strerror(errno));
            done += w;
        }
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// Runs `read` on the path to open for `argument`; a refusal of the contents
// is passed on with the file's name in front of its message.
template <typename Read>
auto NamingRefusals(const std::string& argument, Read read) {
    const std::string path = PathToOpen(argument);
    try {
        return read(path);
    } catch (const FormatError& e) {
        throw FormatError(e.kind(), ShownName(argument) + ": " + e.what(), e.offset());
    } catch (const TextError& e) {
        // A name the code page cannot read is refused as the file's, too.
        throw FormatError(e.kind(), ShownName(argument) + ": " + e.what(), e.offset());
    }
}

} // namespace

std::string PathToOpen(const std::string& path) {
    if (path != "-") return path;
    static const std::string copy = CopyStandardInput();
    return copy;
}

void RequireFileToWrite(const std::string& path) {
    if (path == "-") throw UsageError("FILE: - (standard input) can only be read; this command writes its file");
}

std::string ShownName(const std::string& path) { return path == "-" ? "standard input" : path; }

CollisionFile LoadFile(const std::string& argument, ParseDepth depth) {
    return NamingRefusals(argument,
                          [&](const std::string& path) { return LoadCollisionFile(path, SystemFileSystem(), depth); });
}

void OpenFile(EditSession& session, const std::string& argument, const OpenOptions& options) {
    NamingRefusals(argument, [&](const std::string& path) { session.open(path, options); });
}

void ReadFile(const std::string& argument, ParseDepth depth, const std::function<void(CollisionFile&)>& use) {
    NamingRefusals(argument, [&](const std::string& path) { ReadCollisionFile(path, depth, use); });
}

void ReadFile(const std::string& argument, ParseDepth depth,
              const std::function<void(CollisionFile&, GridCheck&)>& use) {
    NamingRefusals(argument, [&](const std::string& path) { ReadCollisionFile(path, depth, use); });
}

} // namespace velkar::cli
