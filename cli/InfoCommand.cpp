/*
 * Prints a collision file's header facts for each file given: its size and offsets, per-kind
 * counts and section starts, clip area, cell grid, size limit and chosen code page. RunInfo
 * resolves the code-page request once, and ForEachFile then calls InfoOfFile for each file.
 * InfoOfFile reads the file fully checked and hands it to PrintInfo. PrintInfo builds one ordered
 * JSON object and either dumps it or turns the same keys into aligned text lines.
 */
#include <iomanip>
#include <utility>
#include <vector>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"

namespace velkar::cli {
namespace {

void PrintInfo(const std::string& file, const CollisionFile& f, const CodePageChoice& codePage, bool asJson,
               std::ostream& out) {
    Json counts = Json::object(), starts = Json::object();
    // Each kind in layout::kKinds gets one key, its name, in both counts and starts.
    for (const auto& k : layout::kKinds) {
        counts[std::string(k.name)] = f.Count(k.kind);
        starts[std::string(k.name)] = f.SectionStart(k.kind);
    }
    Json json = FileJson(file);
    json["file_size"] = f.FileSize;
    json["data_offset"] = f.DataOffset;
    json["object_count"] = f.ObjectCount;
    json["counts"] = counts;
    json["section_start"] = starts;
    json["grid_start"] = f.GridStart;
    // JsonFloat turns an infinite or NaN bound into a string, since JSON has no such numbers.
    json["clip_area_min_x"] = JsonFloat(f.ClipAreaMinX);
    json["clip_area_min_z"] = JsonFloat(f.ClipAreaMinZ);
    json["clip_area_max_x"] = JsonFloat(f.ClipAreaMaxX);
    json["clip_area_max_z"] = JsonFloat(f.ClipAreaMaxZ);
    json["cell_step_x"] = JsonFloat(f.CellStepX);
    json["cell_step_z"] = JsonFloat(f.CellStepZ);
    json["cell_count_x"] = f.CellCountX;
    json["cell_count_z"] = f.CellCountZ;
    json["size_limit"] = JsonFloat(f.SizeLimit);
    json["code_page"] = CodePageJson(codePage);
    if (asJson) {
        out << DumpJson(json);
        return;
    }

    // The same facts for a person: one "key: value" line each, values aligned.
    std::vector<std::pair<std::string, std::string>> lines;
    // Json uses ordered_map, so items() yields keys in the order they were set and the text lines
    // follow the JSON's order.
    for (const auto& [key, value] : json.items()) {
        if (key == "format" || key == "file") continue;
        if (key == "code_page") {
            // The code page is shown as a description rather than as its name and source object.
            lines.emplace_back(key + ":", DescribeCodePage(codePage));
        } else if (value.is_object()) {
            lines.emplace_back(key + ":", "");
            // A nested object becomes a header line with an empty value, followed by one indented
            // line per kind.
            for (const auto& [kind, number] : value.items()) lines.emplace_back("  " + kind + ":", PlainText(number));
        } else {
            lines.emplace_back(key + ":", PlainText(value));
        }
    }
    std::size_t width = 0;
    // The width is the longest key including its colon, and setw(width + 1) starts every value one
    // column past it: "object_count:" has 13 characters, so values start at column 14.
    for (const auto& line : lines) width = std::max(width, line.first.size());
    for (const auto& [key, value] : lines) {
        // Header lines of nested objects are printed bare, without padding.
        if (value.empty()) out << key << '\n';
        else out << std::left << std::setw(static_cast<int>(width + 1)) << key << value << '\n';
    }
}

int InfoOfFile(const std::string& file, bool asJson, const std::string& request, std::ostream& out) {
    // Info shows no name and no cell, but refuses a file that the editor
    // would refuse: it is checked whole, its names read in place in case the
    // code page is chosen by them.
    ReadFile(file, ParseDepth::Checked,
             [&](CollisionFile& f) { PrintInfo(file, f, CodePageForFile(f, request), asJson, out); });
    return kExitOk;
}

} // namespace

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    const std::string request = CodePageArgument(options.codePage);
    return ForEachFile(options.files, options.json, out, err,
                       [&](const std::string& file) { return InfoOfFile(file, options.json, request, out); });
}

} // namespace velkar::cli
