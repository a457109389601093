/*
 * Runs set-cube. It reads the record number, centre, size and material, opens the file for a
 * checked edit without its names, and has the edit session give that Cube record a new box and
 * material. The result names the footprint cells the cube now lies in, plus the cells it was
 * entered into and taken out of. It is written as JSON, or as two lines of text and a third line
 * with --cells.
 */
#include <climits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "session/EditSession.h"

namespace velkar::cli {
namespace {

// Cells(1) gives "1 cell", and Cells(3) gives "3 cells".
std::string Cells(std::size_t count) { return std::to_string(count) + (count == 1 ? " cell" : " cells"); }

} // namespace

int RunSetCube(const SetCubeOptions& options, std::ostream& out) {
    RequireFileToWrite(options.file);
    const auto record = IntegerArgument("RECORD", options.record, 0, INT32_MAX);
    const auto center = TripleArgument("--center", options.center);
    const auto size = TripleArgument("--size", options.size);
    // Material codes run from 0 to kMaterialCount - 1. The bound comes from the layout, not from
    // the help text.
    const auto material = IntegerArgument("--material", options.material, 0, layout::kMaterialCount - 1);
    EditSession session;
    // Nothing below shows a name of the file.
    OpenFile(session, options.file, {.depth = ParseDepth::Checked, .names = NameUse::Dropped});

    const CubeInput shape = CubeShape(center, size, material);
    // The record number is within the int32_t range because of its INT32_MAX bound, so the cast
    // keeps it as typed.
    const CubeRecordEdit edit = session.changeCube(static_cast<std::int32_t>(record), shape);
    const CubeBox& box = edit.box;
    if (options.json) {
        Json json = FileJson(options.file);
        json["cube_record"] = edit.cubeRecord;
        json["material"] = material;
        json["box"] = BoxJson(box);
        json["cell_count"] = edit.footprint.size();
        json["cells"] = edit.footprint;
        json["entered"] = edit.entered;
        json["left"] = edit.left;
        out << DumpJson(json);
        return kExitOk;
    }
    out << "changed Cube record " << edit.cubeRecord << " (material " << material << "): it lies in "
        << Cells(edit.footprint.size()) << ", entered into " << Cells(edit.entered.size()) << " and taken out of "
        << Cells(edit.left.size()) << '\n';
    out << "box: X " << FloatText(box.minX) << " ... " << FloatText(box.maxX) << ", Y " << FloatText(box.minY)
        << " ... " << FloatText(box.maxY) << ", Z " << FloatText(box.minZ) << " ... " << FloatText(box.maxZ) << '\n';
    if (options.cells) {
        // With --cells, the text gains one line such as "cells: 4, 5, 9". A single space goes
        // before the first cell, and a comma and a space before each one after it.
        out << "cells:";
        for (std::size_t i = 0; i < edit.footprint.size(); ++i) out << (i ? ", " : " ") << edit.footprint[i];
        out << '\n';
    }
    return kExitOk;
}

} // namespace velkar::cli
