#include "cli/FileLoading.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "cli/UsageError.h"
#include "model/CollisionFileLoader.h"
#include "model/FileContents.h"
#include "model/FileStamp.h"
#include "model/ReadOnlyFile.h"
#include "model/FormatError.h"

namespace velkar::cli {
namespace {

// The message the SIGBUS handler writes; set before a mapping is read.
char busMessage[PATH_MAX + 128];
std::size_t busMessageLength = 0;

void OnBusError(int) {
    // Only async-signal-safe calls here.
    const ssize_t ignored = write(STDERR_FILENO, busMessage, busMessageLength);
    (void)ignored;
    _exit(1);
}

void ReportShrinkingFile(const std::string& path) {
    const std::string message =
        "klztool: " + path.substr(0, PATH_MAX) + " became shorter while it was being read; run again\n";
    std::memcpy(busMessage, message.data(), message.size());
    busMessageLength = message.size();
    struct sigaction action {};
    action.sa_handler = OnBusError;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

class Mapping {
public:
    Mapping(int fd, std::size_t size) : size_(size) {
        data_ = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ~Mapping() {
        if (ok()) munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool ok() const { return data_ != MAP_FAILED; }
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_;
    std::size_t size_;
};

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

CollisionFile Parse(const std::string& path, std::span<const std::uint8_t> bytes, ParseDepth depth) {
    try {
        return ParseCollisionFile(bytes, depth);
    } catch (const FormatError& e) {
        throw FormatError(path + ": " + e.what(), e.offset());
    }
}

// The file read into memory by the core, for what a mapping cannot take.
CollisionFile LoadByReading(const std::string& path, const std::string& shown, ParseDepth depth) {
    const FileContents contents = ReadWholeFile(path);
    CollisionFile f = Parse(shown, contents.bytes, depth);
    f.FilePath = path;
    f.Stamp = contents.stamp;
    return f;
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
    const std::string path = PathToOpen(argument);
    const std::string shown = ShownName(argument);
    ReadOnlyFile file(path);
    const struct stat st = file.status();
    // An empty, huge or special file the core's reader refuses or reads itself.
    if (!S_ISREG(st.st_mode) || st.st_size == 0 || st.st_size > INT32_MAX) return LoadByReading(path, shown, depth);
    const Mapping mapping(file.descriptor(), static_cast<std::size_t>(st.st_size));
    if (!mapping.ok()) return LoadByReading(path, shown, depth);
    ReportShrinkingFile(shown);
    CollisionFile f = Parse(shown, mapping.bytes(), depth);
    f.FilePath = path;
    f.Stamp = StampOf(st);
    return f;
}

} // namespace velkar::cli
