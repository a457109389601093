/*
 * Inserts one named cube into a collision file from the command line and reports it. RunAddCube
 * checks every argument before the file is opened, opens it through an EditSession with the names
 * dropped, and refuses a cube that would fall in no cell unless --no-cells allows it. It then lets
 * session.insertCube write the cube. The report is either text, or JSON that WrittenJson extends
 * with each inserted byte range and each changed header field, located by reading the new file
 * back from disk.
 */
#include <optional>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "cli/UsageError.h"
#include "insert/CubeInsertion.h"
#include "model/FormatError.h"
#include "session/EditSession.h"
#include "storage/ReadOnlyFile.h"
#include "text/CodePage.h"

namespace velkar::cli {
namespace {

// The four bytes of `value`, least significant first, in Hex's form: 0x12345678 goes out as the
// bytes 78 56 34 12. A negative value is taken through its unsigned bit pattern.
std::string IntegerHex(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    return Hex(bytes);
}

// One changed header field: its offset, and its value before and after, each as IntegerHex.
Json HeaderWrite(const char* field, std::int64_t offset, std::int32_t before, std::int32_t after) {
    Json write = Json::object();
    write["field"] = field;
    write["offset"] = offset;
    write["old"] = IntegerHex(before);
    write["new"] = IntegerHex(after);
    return write;
}

// One inserted byte range: what it is, where it begins and its bytes as hex.
Json Insertion(const char* what, std::int64_t offset, const std::string& hex) {
    Json inserted = Json::object();
    inserted["what"] = what;
    inserted["offset"] = offset;
    inserted["bytes"] = hex;
    return inserted;
}

// What the insertion wrote, in the new file's offsets.
Json WrittenJson(const CollisionFile& before, const CollisionFile& after, const std::string& storedName, Json json) {
    // The newest cube record is the last of the Cube section, so it begins CubeCount - 1 records
    // past the section start.
    const std::int64_t cubeAt = static_cast<std::int64_t>(after.SectionStart(layout::CollisionKind::Cube)) +
                                static_cast<std::int64_t>(layout::kCubeRecordSize) * (after.CubeCount - 1);
    std::vector<std::uint8_t> cube(layout::kCubeRecordSize);
    // The record's bytes are read back from the written file, so the JSON shows what is on disk
    // rather than what was meant to be written.
    ReadOnlyFile(after.FilePath).read(cube.data(), cube.size(), cubeAt);
    // The new record took the old descriptor's place, which moved by the new table entry.
    const std::int32_t newNameAt = before.DataOffset + layout::kNameOffsetEntrySize;
    // The name record is the tag, then the stored name's bytes in its code page, then one zero
    // byte as terminator.
    const std::string nameHex = IntegerHex(layout::kNewNameRecordTag) +
                                Hex({reinterpret_cast<const std::uint8_t*>(storedName.data()), storedName.size()}) +
                                "00";
    // The new name offset entry is appended after the ObjectCount entries the table held before,
    // and points to the name record.
    json["inserted"] = Json::array(
        {Insertion("name offset",
                   layout::kNameOffsetTable + std::int64_t{layout::kNameOffsetEntrySize} * before.ObjectCount,
                   IntegerHex(newNameAt)),
         Insertion("name record", newNameAt, nameHex), Insertion("cube record", cubeAt, Hex(cube))});
    json["writes"] = Json::array(
        {HeaderWrite("DataOffset", layout::kDataOffsetField, before.DataOffset, after.DataOffset),
         HeaderWrite("ObjectCount", layout::kObjectCountField, before.ObjectCount, after.ObjectCount),
         HeaderWrite("CubeCount", std::int64_t{after.DataOffset} + layout::Info(layout::CollisionKind::Cube).countField,
                     before.CubeCount, after.CubeCount)});
    json["name_offsets_moved_by"] = layout::kNameOffsetEntrySize;
    return json;
}

} // namespace

int RunAddCube(const AddCubeOptions& options, std::ostream& out, std::ostream& err) {
    // Every argument is checked before the file is opened, so a bad value fails without touching
    // it; --material must lie in 0 ... kMaterialCount - 1.
    RequireFileToWrite(options.file);
    const std::string request = CodePageArgument(options.codePage);
    const auto center = TripleArgument("--center", options.center);
    const auto size = TripleArgument("--size", options.size);
    const auto material = IntegerArgument("--material", options.material, 0, layout::kMaterialCount - 1);
    if (options.name.empty()) throw UsageError("--name: the name is empty");
    // The name is written in the page the file's own names are read in. Nothing
    // below shows a name of the file, so the names are let go once they chose it.
    EditSession session;
    OpenFileToWrite(session, options.file,
                    {.codePage = request, .depth = ParseDepth::Checked, .names = NameUse::Dropped});

    const CubeInput shape = CubeShape(center, size, material);
    // Chosen once and used both for the check below and for the insertion, so the two agree on
    // which cells the cube covers.
    const OutsideGrid outsideGrid = options.clipToGrid ? OutsideGrid::ClipToGrid : OutsideGrid::NoCells;
    // Refused before the write: a cube in no cell never collides, which is seldom what was meant.
    if (!options.noCells) {
        // Stays empty when the footprint could not be worked out, and then neither refusal below
        // applies.
        std::optional<bool> noCell;
        try {
            noCell = CubeFootprint(*session.file(), shape, outsideGrid).empty();
        } catch (const FormatError&) {
            // A box beyond the float range: the insertion below tells it, after the name.
        }
        // With --clip-to-grid, an empty footprint means the box misses the grid altogether, so
        // clipping cannot help and only --no-cells remains.
        if (noCell && *noCell && options.clipToGrid)
            throw FormatError(ErrorKind::InputRefused,
                              "the cube's box covers no cell of the grid, not even clipped to it; nothing was "
                              "written. Add --no-cells instead to write it into no cell (it will never collide)");
        if (noCell && *noCell)
            throw FormatError(ErrorKind::InputRefused,
                              "the cube's footprint reaches the grid's far edge or lies outside the grid, so it "
                              "would be entered into no cell and never collide; nothing was written. Add "
                              "--clip-to-grid to enter it into the cells of the grid that the box covers, or "
                              "--no-cells to write it into no cell");
    }
    // ConverterError passes through unchanged; any other TextError from the name becomes a
    // FormatError of the same kind, prefixed with --name: so the user sees which argument it
    // concerns.
    const InsertedCube cube = [&] {
        try {
            return session.insertCube(shape, options.name,
                                      {.progress = {},
                                       .state = NewState::Summary,
                                       .readPages = ReadPages::GivenBack,
                                       .outsideGrid = outsideGrid});
        } catch (const ConverterError&) {
            throw;
        } catch (const TextError& e) {
            throw FormatError(e.kind(), std::string("--name: ") + e.what());
        }
    }();
    // Any history warning goes to err before the report, in either output form.
    WarnAboutHistory(cube.write.historyWarning, err);
    // The file as it was before the insertion, kept in the opened state; WrittenJson locates the
    // new entries from its offsets.
    const CollisionFile& before = *cube.opened.previous;
    const CollisionFile& after = *session.file();
    const CubeBox& box = cube.box;
    const Footprint& cells = cube.cells;
    // The name is shown decoded from the bytes actually stored, in the page they were stored in,
    // not as it was typed.
    const std::string shownName = DecodeText(cube.storedName, cube.namePage.page);
    if (options.json) {
        Json json = FileJson(options.file);
        json["object"] = cube.object;
        json["name"] = shownName;
        json["cube_record"] = cube.cubeRecord;
        json["material"] = material;
        json["box"] = BoxJson(box);
        json["cell_count"] = cube.footprintCells();
        json["cells"] = cells.list();
        json["reference"] = IntegerHex(static_cast<std::int32_t>(cube.reference));
        out << DumpJson(WrittenJson(before, after, cube.storedName, std::move(json)));
        return kExitOk;
    }
    out << "inserted cube \"" << EscapeControls(shownName) << "\" as object " << cube.object << " (Cube record "
        << cube.cubeRecord << ", material " << material << ") into " << cube.footprintCells()
        << (cube.footprintCells() == 1 ? " cell\n" : " cells\n");
    out << "box: X " << FloatText(box.minX) << " ... " << FloatText(box.maxX) << ", Y " << FloatText(box.minY)
        << " ... " << FloatText(box.maxY) << ", Z " << FloatText(box.minZ) << " ... " << FloatText(box.maxZ) << '\n';
    // With --cells, the footprint's cell numbers follow on one comma-separated line, e.g. cells:
    // 3, 4, 19.
    if (options.cells) {
        out << "cells:";
        const char* separator = " ";
        for (const std::int32_t k : cells) {
            out << separator << k;
            separator = ", ";
        }
        out << '\n';
    }
    return kExitOk;
}

} // namespace velkar::cli
