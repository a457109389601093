/*
 * For each file, lists the references of every kind held by the cell that contains a point.
 * RunFind takes the last two arguments as X and Z and the rest as files, then hands each file to
 * ForEachFile. For each file it opens a checked EditSession, searches the point, and prints JSON
 * via ResultJson or text via WriteListing. Both mark entries that delete would refuse, and both
 * number entries from 1 as ENTRY counts them.
 */
#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "cli/SearchWarnings.h"
#include "cli/UsageError.h"
#include "search/CollisionSearch.h"
#include "search/RecordRestore.h"
#include "session/EditSession.h"

namespace velkar::cli {
namespace {

// `json` arrives holding the file's fields and gets the result added to it.
Json ResultJson(const CollisionFile& f, const SearchResult& result, Json json) {
    Json lists = Json::object();
    for (const ResultList& list : result.Lists) {
        Json entries = Json::array();
        for (std::size_t m = 0; m < list.Entries.size(); ++m) {
            const ResultEntry& e = list.Entries[m];
            Json entry = Json::object();
            entry["entry"] = m + 1;
            entry["record_offset"] = e.RecordOffset;
            entry["file_offset"] = e.FileOffset;
            entry["record"] = Hex(e.Backup);
            entry["in_section"] = RecordInSection(f, list.Kind, e.RecordOffset);
            entry["on_record_boundary"] = OnRecordBoundary(list.Kind, e.RecordOffset);
            entries.push_back(std::move(entry));
        }
        lists[std::string(layout::Info(list.Kind).name)] = std::move(entries);
    }
    // With no cell, "cell" is null, while "lists" and "skipped" are still written from the result.
    json["cell"] = result.Cell ? Json(*result.Cell) : Json(nullptr);
    json["lists"] = std::move(lists);
    json["skipped"] = result.Skipped;
    return json;
}

void WriteListing(const CollisionFile& f, const SearchResult& result, std::ostream& out) {
    if (!result.Cell) {
        out << "the point lies in no cell\n";
        return;
    }
    out << "cell " << *result.Cell << '\n';
    for (const ResultList& list : result.Lists) {
        out << layout::Info(list.Kind).name << ": " << list.Entries.size()
            << (list.Entries.size() == 1 ? " entry\n" : " entries\n");
        for (std::size_t m = 0; m < list.Entries.size(); ++m) {
            const ResultEntry& e = list.Entries[m];
            out << "  " << m + 1 << ": record offset " << e.RecordOffset << ", file offset " << e.FileOffset;
            // Listed as the editor lists it, but marked: delete refuses such a record.
            if (!RecordInSection(f, list.Kind, e.RecordOffset)) out << " (outside its section)";
            if (!OnRecordBoundary(list.Kind, e.RecordOffset)) out << " (not on a record boundary)";
            // As --json has them and restore takes them.
            out << "\n     bytes " << Hex(e.Backup) << '\n';
        }
    }
    // The skipped count appears only when it is above zero.
    if (result.Skipped > 0) out << "skipped " << result.Skipped << " reference(s) with an unknown kind code\n";
}

} // namespace

int RunFind(const FindOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<std::string>& a = options.arguments;
    // "find a b 10 -5" gives files a and b, with X 10 and Z -5; at least one file is needed.
    if (a.size() < 3) throw UsageError("find needs FILE, X and Z");
    // The coordinates are parsed once, before any file is opened, so a bad number stops the run
    // before any file is read.
    const float x = FloatArgument("X", a[a.size() - 2]);
    const float z = FloatArgument("Z", a[a.size() - 1]);
    const std::vector<std::string> files(a.begin(), a.end() - 2);
    return ForEachFile(files, options.json, out, err, [&](const std::string& file) {
        EditSession session;
        OpenFile(session, file, {.depth = ParseDepth::Checked});
        const CollisionFile& f = *session.file();
        const SearchResult& result = session.find(x, z);
        WarnAboutOmissions(result, err);
        if (options.json) out << DumpJson(ResultJson(f, result, FileJson(file)));
        else WriteListing(f, result, out);
        return kExitOk;
    });
}

} // namespace velkar::cli
