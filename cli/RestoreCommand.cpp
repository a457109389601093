/*
 * Runs restore. It checks that the file can be written and reads KIND, INDEX and the hexadecimal
 * bytes. It then opens the file for writing and has the edit session put those bytes back as the
 * record. A warning about the edit history goes to err. The result goes to out, either as JSON
 * holding one write (offset, old and new bytes) or as one line of text.
 */
#include <limits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "session/EditSession.h"

namespace velkar::cli {

int RunRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err) {
    RequireFileToWrite(options.file);
    const layout::CollisionKind kind = KindArgument(options.kind);
    const auto index = IntegerArgument("INDEX", options.index, 0, std::numeric_limits<std::int32_t>::max());
    const std::vector<std::uint8_t> saved = HexArgument("HEX", options.hex);
    // The kind's table entry supplies the name that both outputs print.
    const layout::KindInfo& info = layout::Info(kind);

    EditSession session;
    OpenFileToWrite(session, options.file);
    // The JSON pairs `restored.before` as the old bytes with `saved` as the new ones, at
    // `restored.fileOffset`.
    const RecordEdit restored = session.restoreRecord(kind, index, saved);
    // The history warning is written to err before anything reaches out, so it is seen even when
    // out carries JSON.
    WarnAboutHistory(restored.write.historyWarning, err);
    if (options.json) {
        Json write = Json::object();
        write["offset"] = restored.fileOffset;
        write["old"] = Hex(restored.before);
        write["new"] = Hex(saved);
        Json json = FileJson(options.file);
        json["kind"] = info.name;
        json["index"] = index;
        json["writes"] = Json::array({std::move(write)});
        out << DumpJson(json);
        return kExitOk;
    }
    out << "restored " << info.name << " record " << index << " at file offset " << restored.fileOffset << " ("
        << saved.size() << " bytes)\n";
    return kExitOk;
}

} // namespace velkar::cli
