#include <limits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/SearchWarnings.h"
#include "cli/FileLoading.h"
#include "model/FormatError.h"
#include "search/ClipEditor.h"
#include "search/CollisionSearch.h"

namespace velkar::cli {

int RunDelete(const DeleteOptions& options, std::ostream& out, std::ostream& err) {
    const float x = FloatArgument("X", options.x);
    const float z = FloatArgument("Z", options.z);
    const layout::CollisionKind kind = KindArgument(options.kind);
    const auto entry = IntegerArgument("ENTRY", options.entry, 1, std::numeric_limits<std::int32_t>::max());
    const layout::KindInfo& info = layout::Info(kind);

    CollisionFile f = LoadFile(options.file, ParseDepth::Cells);
    const SearchResult result = FindCollisionsAtPoint(f, x, z);
    if (!result.Cell)
        throw FormatError("the point (" + options.x + ", " + options.z +
                          ") lies in no cell; nothing was written");
    WarnAboutOmissions(result, err);
    const ResultList& list = result.Lists[layout::Index(kind)];
    if (static_cast<std::size_t>(entry) > list.Entries.size())
        throw FormatError("no such entry: cell " + std::to_string(*result.Cell) + " lists " +
                          std::to_string(list.Entries.size()) + " " + std::string(info.name) +
                          " entries, not " + std::to_string(entry) + "; nothing was written");
    const std::size_t index = static_cast<std::size_t>(entry - 1);
    DeleteClip(f, list, index);

    const std::int64_t at = list.Entries[index].FileOffset;
    out << "blanked " << info.name << " entry " << entry << " of cell " << *result.Cell
        << ": the record at file offset " << at << " (bytes";
    for (int s = 0; s < info.clearedCount; ++s)
        out << (s ? " and " : " ") << at + info.cleared[s].first << " ... " << at + info.cleared[s].last;
    out << " set to zero)\n";
    return 0;
}

} // namespace velkar::cli
