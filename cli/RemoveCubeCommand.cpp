/*
 * Runs remove-cube. It opens the file for a checked edit without its names, has the edit session
 * take one Cube record out of the cells that list it, and reports the record and those cells as
 * one JSON object or as one sentence of text.
 */
#include <climits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "session/EditSession.h"

namespace velkar::cli {

int RunRemoveCube(const RemoveCubeOptions& options, std::ostream& out) {
    RequireFileToWrite(options.file);
    // The upper bound INT32_MAX keeps the record number unchanged through the cast to std::int32_t
    // below.
    const auto record = IntegerArgument("RECORD", options.record, 0, INT32_MAX);
    EditSession session;
    // Nothing below shows a name of the file.
    OpenFile(session, options.file, {.depth = ParseDepth::Checked, .names = NameUse::Dropped});
    const CubeRecordEdit edit = session.removeCube(static_cast<std::int32_t>(record));
    if (options.json) {
        Json json = FileJson(options.file);
        json["cube_record"] = edit.cubeRecord;
        json["cell_count"] = edit.left.size();
        json["cells"] = edit.left;
        out << DumpJson(json);
        return kExitOk;
    }
    // The count picks the word: 1 gives "1 cell", while 0 or 2 give "0 cells" or "2 cells".
    const std::size_t cells = edit.left.size();
    out << "removed Cube record " << edit.cubeRecord << " from " << cells << (cells == 1 ? " cell" : " cells")
        << " and blanked it; its name stays\n";
    return kExitOk;
}

} // namespace velkar::cli
