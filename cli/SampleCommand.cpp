/*
 * Runs sample. It reads the grid shape, the object count and the seed, builds a made-up collision
 * file in memory, and writes it either as a new file or, with --force, over an existing regular
 * file. KindOf is asked what is at the path before the build and again after it. AlreadyThere
 * words the refusal for whichever check found the path taken, so a FIFO, a device or a folder is
 * refused and a file that appeared meanwhile is reported.
 */
#include <sys/stat.h>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/UsageError.h"
#include "model/FormatError.h"
#include "sample/SampleFile.h"
#include "storage/AtomicReplace.h"
#include "storage/FileStamp.h"
#include "storage/NewFile.h"

namespace velkar::cli {
namespace {

// What is at `path`: nothing, a regular file, or something else.
enum class PathKind { Missing, RegularFile, Other };

PathKind KindOf(const std::string& path) {
    struct stat st;
    // A failing stat, for any reason, counts as Missing. Writing the new file afterwards then
    // settles whether the path is really free.
    if (SystemFileSystem().stat(path, &st) != 0) return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

[[noreturn]] void AlreadyThere(const std::string& path, bool force) {
    // With --force the path was missing or a regular file when first looked at. So reaching here
    // with force means a file turned up where none was when the bytes were built.
    if (force) throw FormatError(path + " appeared while the sample was being made; nothing was written");
    throw FormatError(path + " already exists; add --force to overwrite it");
}

} // namespace

int RunSample(const SampleOptions& options, std::ostream& out) {
    // Only the first comma separates W from H. For example, "500,500" gives cellsX 500 and cellsZ
    // 500.
    const std::size_t comma = options.cells.find(',');
    if (comma == std::string::npos) throw UsageError("--cells: \"" + options.cells + "\" is not two numbers W,H");
    sample::SampleShape shape;
    // Each side is bounded from 1 to 1 << 20, that is 1048576 cells.
    shape.cellsX = static_cast<std::int32_t>(IntegerArgument("--cells", options.cells.substr(0, comma), 1, 1 << 20));
    shape.cellsZ = static_cast<std::int32_t>(IntegerArgument("--cells", options.cells.substr(comma + 1), 1, 1 << 20));
    shape.objects = static_cast<std::int32_t>(IntegerArgument("--objects", options.objects, 0, 50'000'000));
    shape.seed = static_cast<std::uint64_t>(IntegerArgument("--seed", options.seed, 0, INT64_MAX));
    const PathKind before = KindOf(options.file);
    // --force replaces a file; a FIFO, a device or a folder is never replaced.
    if (before == PathKind::Other)
        throw FormatError(options.file + " is not a regular file; sample writes only a new or a regular file");
    // Without --force, an existing regular file stops the run here, before any time is spent
    // building the bytes.
    if (!options.force && before != PathKind::Missing) AlreadyThere(options.file, false);

    const std::vector<std::uint8_t> bytes = sample::MakeSampleFile(shape);
    // The path is looked at again after the build, which can take a while. --force replaces only
    // what is there now, and falls back to writing a new file when the old one went away.
    const bool replace = options.force && KindOf(options.file) != PathKind::Missing;
    if (replace && KindOf(options.file) != PathKind::RegularFile)
        throw FormatError(options.file + " is not a regular file; sample writes only a new or a regular file");
    // CurrentStamp is taken just before ReplaceFile is called.
    if (replace) ReplaceFile(options.file, CurrentStamp(options.file), bytes);
    else if (!WriteNewFile(options.file, bytes)) AlreadyThere(options.file, options.force);
    if (options.json) {
        Json json = FileJson(options.file);
        json["bytes"] = bytes.size();
        json["objects"] = shape.objects;
        json["cells"] = Json::array({shape.cellsX, shape.cellsZ});
        json["seed"] = shape.seed;
        json["replaced"] = replace;
        out << DumpJson(json);
        return kExitOk;
    }
    out << "wrote " << options.file << ": " << bytes.size() << " bytes, " << shape.objects << " objects, "
        << shape.cellsX << " x " << shape.cellsZ << " cells (seed " << shape.seed << ")\n";
    return kExitOk;
}

} // namespace velkar::cli
