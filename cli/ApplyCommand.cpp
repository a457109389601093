/*
 * Applies a batch of edits, read from an EDITS file or from standard input, to one collision file
 * in a single write, and reports it. RunApply reads the edits and refuses an empty batch before
 * the file is opened. It records a history note naming the count and the source, and hands the
 * batch to session.applyBatch. It then prints from the returned plan: the count of each operation,
 * the cubes placed and the file size before and after.
 */
#include <string>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EditLines.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "model/FormatError.h"
#include "session/EditNote.h"
#include "session/EditSession.h"
#include "text/CodePage.h"

namespace velkar::cli {
namespace {

// The name of each operation, indexed as plan.counts is, so both reports label each count with it.
constexpr const char* kOpNames[kBatchOpCount] = {"add-cube", "set-cube", "remove-cube",
                                                 "delete",   "restore",  "set-size-limit"};

// For example, 1 gives "1 edit"; any other count is grouped by GroupedCount and followed by
// "edits".
std::string Edits(std::size_t count) {
    return GroupedCount(static_cast<long long>(count)) + (count == 1 ? " edit" : " edits");
}

// The file name alone, as the history names it.
std::string BaseName(const std::string& path) {
    // "dir/batch.txt" gives "batch.txt"; a path with no slash is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int RunApply(const ApplyOptions& options, std::ostream& out, std::ostream& err) {
    RequireFileToWrite(options.file);
    const std::string request = CodePageArgument(options.codePage);
    std::vector<BatchEdit> edits = ReadEditLines(options.edits);
    const std::size_t count = edits.size();
    // An empty batch is refused before the file is opened, so nothing is touched.
    if (edits.empty()) throw FormatError(ErrorKind::InputRefused, "EDITS holds no edit; nothing was written");
    EditSession session;
    // The cubes are planned from the name offsets and cell tables; no name is shown.
    OpenFileToWrite(session, options.file,
                    {.codePage = request, .depth = ParseDepth::Checked, .names = NameUse::Dropped});
    const std::string source = options.edits == "-" ? "standard input" : BaseName(options.edits);
    // The note carries a readable line and a JSON object with the same count and source, the
    // source written through JsonString.
    const EditNote note{"Apply " + Edits(count) + " from " + source,
                        "{\"op\":\"apply\",\"edits\":" + std::to_string(count) + ",\"source\":" + JsonString(source) +
                            "}"};
    const AppliedBatch applied = session.applyBatch(std::move(edits), note);
    WarnAboutHistory(applied.write.historyWarning, err);
    const BatchPlan& plan = applied.plan;
    std::size_t cells = 0;
    // Total footprint cells over all planned cubes, for the text summary.
    for (const PlannedCube& cube : plan.cubes) cells += cube.cells.size();
    const std::int64_t sizeBefore = applied.write.before.size, sizeAfter = applied.write.after.size;
    if (options.json) {
        Json json = FileJson(options.file);
        json["edits"] = count;
        Json counts = Json::object();
        for (std::size_t op = 0; op < kBatchOpCount; ++op) counts[kOpNames[op]] = plan.counts[op];
        json["counts"] = std::move(counts);
        Json cubes = Json::array();
        for (const PlannedCube& cube : plan.cubes) {
            Json c = Json::object();
            c["object"] = cube.object;
            c["name"] = DecodeText(cube.storedName, applied.namePage.page);
            c["cube_record"] = cube.cubeRecord;
            c["box"] = BoxJson(cube.box);
            c["cell_count"] = cube.cells.size();
            cubes.push_back(std::move(c));
        }
        json["cubes"] = std::move(cubes);
        json["size_before"] = sizeBefore;
        json["size_after"] = sizeAfter;
        json["splices"] = applied.splices;
        out << DumpJson(json);
        return kExitOk;
    }
    out << "Applied " << Edits(count) << " to " << EscapeControls(options.file) << ":";
    bool any = false;
    for (std::size_t op = 0; op < kBatchOpCount; ++op) {
        if (plan.counts[op] == 0) continue;
        out << (any ? ", " : " ") << GroupedCount(static_cast<long long>(plan.counts[op])) << ' ' << kOpNames[op];
        any = true;
    }
    // Only nonzero counts are listed; when every count is zero the line ends with none.
    out << (any ? "\n" : " none\n");
    if (!plan.cubes.empty()) {
        // The ranges shown run from the first to the last planned cube, in the order of
        // plan.cubes.
        const PlannedCube& first = plan.cubes.front();
        const PlannedCube& last = plan.cubes.back();
        out << "cubes: objects " << first.object << " ... " << last.object << " (Cube records " << first.cubeRecord
            << " ... " << last.cubeRecord << "), entered into " << GroupedCount(static_cast<long long>(cells))
            << (cells == 1 ? " cell\n" : " cells\n");
    }
    // Equal sizes are reported as written in place, otherwise as a rewrite; the label follows from
    // the sizes alone.
    out << "size: " << sizeBefore << " -> " << sizeAfter << " bytes, written in one "
        << (sizeBefore == sizeAfter ? "pass in place" : "rewrite") << '\n';
    return kExitOk;
}

} // namespace velkar::cli
