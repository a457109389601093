#include "cli/FileLoading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "cli/StreamCopy.h"
#include "cli/UsageError.h"
#include "model/FormatError.h"
#include "model/Layout.h"
#include "storage/Descriptor.h"
#include "text/TextError.h"

namespace velkar::cli {
namespace {

// A path that names a stream, which a reader reads as it reads "-".
bool IsStream(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The stream at `path` kept as a file (see KeepStream).
std::string KeepNamedStream(const std::string& path) {
    // Opened as any program that reads a pipe opens it: waiting for a writer.
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) throw FileError("cannot open " + path + ": " + std::strerror(errno));
    const Descriptor fd(SystemFileSystem(), raw);
    return KeepStream(fd.get(), path, layout::kMaxFileSize);
}

// Runs `read` on `path`, the path to open for `argument`; a refusal of the
// contents is passed on with the file's name in front of its message.
template <typename Read>
auto NamingRefusals(const std::string& argument, const std::string& path, Read read) {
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
    if (path == "-") {
        static const std::string copy = KeepStream(STDIN_FILENO, "standard input", layout::kMaxFileSize);
        return copy;
    }
    if (!IsStream(path)) return path;
    static std::map<std::string, std::string> copies;
    if (auto kept = copies.find(path); kept != copies.end()) return kept->second;
    return copies[path] = KeepNamedStream(path);
}

void RequireFileToWrite(const std::string& path) {
    if (path == "-") throw UsageError("FILE: - (standard input) can only be read; this command writes its file");
}

std::string ShownName(const std::string& path) { return path == "-" ? "standard input" : path; }

CollisionFile LoadFile(const std::string& argument, ParseDepth depth) {
    return NamingRefusals(argument, PathToOpen(argument),
                          [&](const std::string& path) { return LoadCollisionFile(path, SystemFileSystem(), depth); });
}

void OpenFile(EditSession& session, const std::string& argument, const OpenOptions& options) {
    NamingRefusals(argument, PathToOpen(argument), [&](const std::string& path) { session.open(path, options); });
}

void OpenFileToWrite(EditSession& session, const std::string& path, const OpenOptions& options) {
    NamingRefusals(path, path, [&](const std::string& same) { session.open(same, options); });
}

void ReadFile(const std::string& argument, ParseDepth depth, const std::function<void(CollisionFile&)>& use) {
    NamingRefusals(argument, PathToOpen(argument),
                   [&](const std::string& path) { ReadCollisionFile(path, depth, use); });
}

void ReadFile(const std::string& argument, ParseDepth depth,
              const std::function<void(CollisionFile&, GridCheck&)>& use) {
    NamingRefusals(argument, PathToOpen(argument),
                   [&](const std::string& path) { ReadCollisionFile(path, depth, use); });
}

} // namespace velkar::cli
