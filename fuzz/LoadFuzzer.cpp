// Any bytes in: either a whole CollisionFile whose every table lies inside
// the bytes, or a FormatError; never a crash, a hang or a read out of bounds.
// The file check runs on the same bytes and never throws.
#include <cstdint>
#include <optional>
#include <span>

#include "fuzz/Require.h"
#include "model/CellLookup.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"

namespace velkar::fuzz {
namespace {

using namespace layout;

// Sums in 64 bits, so an offset plus a length taken from 32-bit fields cannot wrap past the check;
// an empty range at the very end (offset equal to size, length 0) passes.
void RequireInside(std::int64_t offset, std::int64_t length, std::int64_t size, const std::string& what) {
    Require(offset >= 0 && length >= 0 && offset + length <= size, what + " lies outside the file");
}

// What a loaded file promises its users: every offset it hands out is inside the bytes.
void CheckLoaded(const CollisionFile& f, std::span<const std::uint8_t> bytes) {
    // FileSize must equal the length of the whole input.
    const auto size = static_cast<std::int64_t>(bytes.size());
    Require(f.FileSize == size, "FileSize");
    Require(static_cast<std::int64_t>(f.NameOffsets.size()) == f.ObjectCount &&
                f.ObjectNames.size() == f.NameOffsets.size(),
            "the name tables have ObjectCount entries");
    for (std::int32_t i = 0; i < f.ObjectCount; ++i)
        RequireInside(std::int64_t{f.NameOffsets[i]} + kNameRecordPrefix, kNameWindow, size, "a name window");
    // The walk starts at the first section, and each later section must begin where the one before
    // ends, count times record size further on; a section with count 0 takes no bytes.
    std::int64_t next = f.SectionStart(kSectionOrder[0]);
    for (CollisionKind kind : kSectionOrder) {
        Require(f.SectionStart(kind) == next, "the sections follow each other");
        next += std::int64_t{f.Count(kind)} * Info(kind).recordSize;
        RequireInside(f.SectionStart(kind), next - f.SectionStart(kind), size,
                      std::string(Info(kind).name) + " section");
    }
    // Checked against the end of the last section in kSectionOrder plus the fixed gap.
    Require(f.GridStart == next + kGapBeforeGrid, "GridStart follows the Sphere section");
    const std::int64_t cells = std::int64_t{f.CellCountX} * f.CellCountZ;
    Require(f.CellCount() == cells && f.KeepsCellPlaces(), "the cell tables have W x H + 1 entries");
    CellLookup lookup(f, bytes);
    std::int64_t p = f.GridStart;
    // Cells are numbered from 1, so CellReferenceCounts[k] relies on the table also having an
    // entry 0.
    for (std::int32_t k = 1; k <= cells; ++k) {
        const CellPlace place = lookup.at(k);
        Require(place.offset == p, "each cell record follows the one before");
        Require(f.CellReferenceCounts[static_cast<std::size_t>(k)] == place.count, "a cell's count is its record's");
        // With a stride of s, cells 1, s + 1, 2s + 1 and so on must be at CellIndex[0], [1], [2]
        // and so on.
        if ((k - 1) % CollisionFile::kCellIndexStride == 0)
            Require(f.CellIndex[static_cast<std::size_t>((k - 1) / CollisionFile::kCellIndexStride)] == p,
                    "the index places every stride-th cell");
        // Checked before p moves on, so a record that crosses the end stops the run at that cell.
        RequireInside(p, CellRecordSize(place.count), size, "a cell record");
        p += CellRecordSize(place.count);
    }
    Require(f.GridEnd == p, "GridEnd is where the walk ended");
}

} // namespace
} // namespace velkar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkar;
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<CollisionFile> file;
    try {
        // Any exception other than FormatError leaves this function and ends the run as a crash.
        file = ParseCollisionFile(bytes);
    } catch (const FormatError& e) {
        fuzz::Require(*e.what() != '\0', "a refusal says why");
    }
    if (file) fuzz::CheckLoaded(*file, bytes);
    const FileCheckReport report = CheckCollisionFile(bytes, 8);
    // A refused file must give exactly one problem in the check's report; a loaded file may give
    // any number.
    fuzz::Require(file || report.problemCount == 1, "the check of a refused file reports the refusal");
    return 0;
}
