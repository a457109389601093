#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/SearchWarnings.h"
#include "cli/FileLoading.h"
#include "search/CollisionSearch.h"

namespace velkar::cli {
namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Json ResultJson(const SearchResult& result) {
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
            entries.push_back(std::move(entry));
        }
        lists[std::string(layout::Info(list.Kind).name)] = std::move(entries);
    }
    Json json = Json::object();
    json["cell"] = result.Cell ? Json(*result.Cell) : Json(nullptr);
    json["lists"] = std::move(lists);
    json["skipped"] = result.Skipped;
    return json;
}

void WriteListing(const SearchResult& result, std::ostream& out) {
    if (!result.Cell) {
        out << "the point lies in no cell\n";
        return;
    }
    out << "cell " << *result.Cell << '\n';
    for (const ResultList& list : result.Lists) {
        out << layout::Info(list.Kind).name << ": " << list.Entries.size()
            << (list.Entries.size() == 1 ? " entry\n" : " entries\n");
        for (std::size_t m = 0; m < list.Entries.size(); ++m)
            out << "  " << m + 1 << ": record offset " << list.Entries[m].RecordOffset
                << ", file offset " << list.Entries[m].FileOffset << '\n';
    }
    if (result.Skipped > 0)
        out << "skipped " << result.Skipped << " reference(s) with an unknown kind code\n";
}

} // namespace

int RunFind(const FindOptions& options, std::ostream& out, std::ostream& err) {
    const float x = FloatArgument("X", options.x);
    const float z = FloatArgument("Z", options.z);
    const CollisionFile f = LoadFile(options.file, ParseDepth::Cells);
    const SearchResult result = FindCollisionsAtPoint(f, x, z);
    WarnAboutOmissions(result, err);
    if (options.json) out << DumpJson(ResultJson(result));
    else WriteListing(result, out);
    return 0;
}

} // namespace velkar::cli
