/*
 * Blanks one collision reference, found by searching a point, and prints how to restore it.
 * RunDelete reads the coordinates, kind and 1-based entry, then opens the file for writing in an
 * EditSession with checked parsing. It searches the point and picks the entry from that kind's
 * list in the found cell. It refuses, writing nothing, when the point lies in no cell, the entry
 * is beyond the list, or the record is outside its section or off a record boundary. Once the
 * session has blanked the record, it builds an undo line from the record index and backup bytes,
 * then reports in JSON or text.
 */
#include <limits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "cli/SearchWarnings.h"
#include "model/FormatError.h"
#include "search/RecordRestore.h"
#include "session/EditSession.h"

namespace velkar::cli {

// `undo` is set before any report is printed, so it already holds the restore command whenever the
// blank has been written.
int RunDelete(const DeleteOptions& options, std::ostream& out, std::ostream& err, std::string& undo) {
    // Standard input is refused before any argument is parsed or the file is opened.
    RequireFileToWrite(options.file);
    const float x = FloatArgument("X", options.x);
    const float z = FloatArgument("Z", options.z);
    const layout::CollisionKind kind = KindArgument(options.kind);
    // ENTRY counts from 1; a lower bound of 1 keeps `entry - 1` below from going negative.
    const auto entry = IntegerArgument("ENTRY", options.entry, 1, std::numeric_limits<std::int32_t>::max());
    const layout::KindInfo& info = layout::Info(kind);

    EditSession session;
    OpenFileToWrite(session, options.file, {.depth = ParseDepth::Checked});
    const CollisionFile& f = *session.file();
    const SearchResult& result = session.find(x, z);
    if (!result.Cell)
        throw FormatError("the point (" + options.x + ", " + options.z + ") lies in no cell; nothing was written");
    WarnAboutOmissions(result, err);
    const ResultList& list = result.Lists[layout::Index(kind)];
    // A list of 3 entries takes entry 3 (index 2) and refuses 4; entry is at least 1, so the cast
    // to size_t keeps its value.
    if (static_cast<std::size_t>(entry) > list.Entries.size())
        throw FormatError("no such entry: cell " + std::to_string(*result.Cell) + " lists " +
                          std::to_string(list.Entries.size()) + " " + std::string(info.name) + " entries, not " +
                          std::to_string(entry) + "; nothing was written");
    const std::size_t index = static_cast<std::size_t>(entry - 1);
    const ResultEntry& e = list.Entries[index];
    // Blanking there would zero bytes of another record or of the grid, and
    // no restore could name the record.
    if (!RecordInSection(f, kind, e.RecordOffset))
        throw FormatError(std::string(info.name) + " entry " + std::to_string(entry) + " names record offset " +
                          std::to_string(e.RecordOffset) + ", which does not lie wholly inside the " +
                          std::string(info.name) + " section of " + std::to_string(f.Count(kind)) +
                          " records; nothing was written");
    // The offset must be a whole multiple of the record size, because the restore index below is
    // the offset divided by that size; with 16-byte records, offset 48 would give index 3.
    if (!OnRecordBoundary(kind, e.RecordOffset))
        throw FormatError(std::string(info.name) + " entry " + std::to_string(entry) + " names record offset " +
                          std::to_string(e.RecordOffset) + ", which is not on a record boundary (records of " +
                          std::to_string(info.recordSize) + " bytes); nothing was written");
    // Only here, after every check has passed, does the file change; the history warning of that
    // write goes to err.
    WarnAboutHistory(session.blank(kind, index).write.historyWarning, err);

    const std::int64_t at = e.FileOffset;
    // This division is exact, by the boundary check above.
    const std::int64_t recordIndex = e.RecordOffset / info.recordSize;
    const std::string oldHex = Hex(e.Backup);
    // The path is shell-quoted and its control characters escaped, so the line can be pasted back
    // as a command.
    undo = "undo: klztool restore " + EscapeControls(ShellWord(options.file)) + ' ' + std::string(info.name) + ' ' +
           std::to_string(recordIndex) + ' ' + oldHex;
    if (options.json) {
        Json writes = Json::array();
        // One write per cleared stretch. Bounds are inclusive, so first 4 and last 7 give length
        // 4: "old" is those four backup bytes in hex and "new" is eight zero digits.
        for (int s = 0; s < info.clearedCount; ++s) {
            const layout::ByteStretch& stretch = info.cleared[s];
            const auto length = static_cast<std::size_t>(stretch.last) - static_cast<std::size_t>(stretch.first) + 1;
            Json write = Json::object();
            write["offset"] = at + stretch.first;
            write["old"] = Hex(std::span(e.Backup).subspan(static_cast<std::size_t>(stretch.first), length));
            write["new"] = std::string(2 * length, '0');
            writes.push_back(std::move(write));
        }
        Json json = FileJson(options.file);
        json["cell"] = *result.Cell;
        json["kind"] = info.name;
        json["entry"] = entry;
        json["record_offset"] = e.RecordOffset;
        json["file_offset"] = at;
        json["writes"] = std::move(writes);
        // These are the same three restore arguments the undo line carries.
        json["restore"] = Json::array({info.name, recordIndex, oldHex});
        out << DumpJson(json);
        return kExitOk;
    }
    out << "blanked " << info.name << " entry " << entry << " of cell " << *result.Cell
        << ": the record at file offset " << at << " (bytes";
    // Each cleared stretch is printed as inclusive absolute file offsets, the stretches joined by
    // " and ".
    for (int s = 0; s < info.clearedCount; ++s)
        out << (s ? " and " : " ") << at + info.cleared[s].first << " ... " << at + info.cleared[s].last;
    out << " set to zero)\n";
    out << undo << '\n';
    return kExitOk;
}

} // namespace velkar::cli
