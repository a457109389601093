#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "insert/CubeInsertion.h"
#include "model/CodePage.h"
#include "cli/FileLoading.h"
#include "model/FormatError.h"

namespace velkar::cli {

int RunAddCube(const AddCubeOptions& options, std::ostream& out) {
    const std::string codePage = CodePageArgument(options.codePage);
    const auto center = TripleArgument("--center", options.center);
    const auto size = TripleArgument("--size", options.size);
    const auto material = IntegerArgument("--material", options.material, 0, layout::kMaterialCount - 1);
    if (options.name.empty()) throw FormatError("--name: the name is empty");
    const std::optional<std::string> name = EncodeText(options.name, codePage);
    if (!name)
        throw FormatError("--name: \"" + options.name + "\" cannot be written in the code page " +
                          codePage);

    CubeInput input;
    input.x = center[0];
    input.y = center[1];
    input.z = center[2];
    input.l = size[0];
    input.h = size[1];
    input.b = size[2];
    input.name = *name;
    input.material = static_cast<int>(material);

    const CollisionFile before = LoadFile(options.file);
    const InsertOutcome outcome = InsertCube(before, input);

    // The cells that gained a reference are the cube's footprint.
    const CollisionFile& after = outcome.file;
    std::string cells;
    for (std::int32_t k = 1; k < static_cast<std::int32_t>(after.CellReferenceCounts.size()) &&
                             k < static_cast<std::int32_t>(before.CellReferenceCounts.size());
         ++k)
        if (after.CellReferenceCounts[k] != before.CellReferenceCounts[k])
            cells += (cells.empty() ? "" : ", ") + std::to_string(k);
    out << "inserted cube \"" << DecodeText(VisibleName(after.ObjectNames.back()), codePage)
        << "\" as object " << before.ObjectCount << " (Cube record " << before.CubeCount
        << ", material " << material << ") into " << outcome.footprintCells
        << (outcome.footprintCells == 1 ? " cell" : " cells") << (cells.empty() ? "" : ": ") << cells
        << '\n';
    return 0;
}

} // namespace velkar::cli
