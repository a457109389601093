#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/SampleFile.h"
#include "model/AtomicReplace.h"
#include "model/FileStamp.h"
#include "model/FormatError.h"

namespace velkar::cli {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return SystemFileSystem().stat(path, &st) == 0;
}

[[noreturn]] void AlreadyThere(const std::string& path) {
    throw FormatError(path + " already exists; add --force to overwrite it");
}

// Writes `bytes` to a new file at `path`; refuses when it already exists.
void CreateFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileSystem& fs = SystemFileSystem();
    const int fd = fs.open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) AlreadyThere(path);
    if (fd < 0) throw FileError("cannot create " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = fs.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n == 0 ? EIO : errno;
            fs.close(fd);
            fs.unlink(path);  // a half-written sample is of no use to anyone
            throw FileError("cannot write " + path + ": " + std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (fs.close(fd) != 0) throw FileError("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace

int RunSample(const SampleOptions& options, std::ostream& out) {
    const std::size_t comma = options.cells.find(',');
    if (comma == std::string::npos)
        throw FormatError("--cells: \"" + options.cells + "\" is not two numbers W,H");
    sample::SampleShape shape;
    shape.cellsX = static_cast<std::int32_t>(IntegerArgument("--cells", options.cells.substr(0, comma), 1, 1 << 20));
    shape.cellsZ = static_cast<std::int32_t>(IntegerArgument("--cells", options.cells.substr(comma + 1), 1, 1 << 20));
    shape.objects = static_cast<std::int32_t>(IntegerArgument("--objects", options.objects, 0, 50'000'000));
    shape.seed = static_cast<std::uint64_t>(IntegerArgument("--seed", options.seed, 0, INT64_MAX));
    if (!options.force && Exists(options.file)) AlreadyThere(options.file);

    const std::vector<std::uint8_t> bytes = sample::MakeSampleFile(shape);
    if (options.force && Exists(options.file))
        ReplaceFile(options.file, CurrentStamp(options.file), bytes);
    else
        CreateFile(options.file, bytes);
    out << "wrote " << options.file << ": " << bytes.size() << " bytes, " << shape.objects << " objects, "
        << shape.cellsX << " x " << shape.cellsZ << " cells (seed " << shape.seed << ")\n";
    return 0;
}

} // namespace velkar::cli
