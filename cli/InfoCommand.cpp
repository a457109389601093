#include <iomanip>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/FileLoading.h"

namespace velkar::cli {

int RunInfo(const InfoOptions& options, std::ostream& out) {
    // Info shows no name and no cell: the header and the sections are all it reads.
    const CollisionFile f = LoadFile(options.file, ParseDepth::Summary);

    Json counts = Json::object(), starts = Json::object();
    for (const auto& k : layout::kKinds) {
        counts[std::string(k.name)] = f.Count(k.kind);
        starts[std::string(k.name)] = f.SectionStart(k.kind);
    }
    Json json = Json::object();
    json["file_size"] = f.FileSize;
    json["data_offset"] = f.DataOffset;
    json["object_count"] = f.ObjectCount;
    json["counts"] = counts;
    json["section_start"] = starts;
    json["grid_start"] = f.GridStart;
    json["clip_area_min_x"] = JsonFloat(f.ClipAreaMinX);
    json["clip_area_min_z"] = JsonFloat(f.ClipAreaMinZ);
    json["clip_area_max_x"] = JsonFloat(f.ClipAreaMaxX);
    json["clip_area_max_z"] = JsonFloat(f.ClipAreaMaxZ);
    json["cell_step_x"] = JsonFloat(f.CellStepX);
    json["cell_step_z"] = JsonFloat(f.CellStepZ);
    json["cell_count_x"] = f.CellCountX;
    json["cell_count_z"] = f.CellCountZ;
    json["size_limit"] = JsonFloat(f.SizeLimit);
    if (options.json) {
        out << DumpJson(json);
        return 0;
    }

    // The same facts for a person: one "key: value" line each, values aligned.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [key, value] : json.items()) {
        if (value.is_object()) {
            lines.emplace_back(key + ":", "");
            for (const auto& [kind, number] : value.items()) lines.emplace_back("  " + kind + ":", PlainText(number));
        } else {
            lines.emplace_back(key + ":", PlainText(value));
        }
    }
    std::size_t width = 0;
    for (const auto& line : lines) width = std::max(width, line.first.size());
    for (const auto& [key, value] : lines) {
        if (value.empty()) out << key << '\n';
        else out << std::left << std::setw(static_cast<int>(width + 1)) << key << value << '\n';
    }
    return 0;
}

} // namespace velkar::cli
