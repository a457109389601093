// The state an insertion hands back is derived, not read back: it must be
// what a parse of the written file gives, field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// Field by field, compares the state an insertion handed back with a fresh parse; SCOPED_TRACE
// tags each failure with the seed.
void ExpectSameState(const CollisionFile& derived, const CollisionFile& parsed, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(derived.FilePath, parsed.FilePath);
    EXPECT_EQ(derived.Stamp, parsed.Stamp);
    EXPECT_EQ(derived.FileSize, parsed.FileSize);
    EXPECT_EQ(derived.DataOffset, parsed.DataOffset);
    EXPECT_EQ(derived.ObjectCount, parsed.ObjectCount);
    for (const auto& k : layout::kKinds) EXPECT_EQ(derived.Count(k.kind), parsed.Count(k.kind)) << k.name;
    EXPECT_EQ(derived.SectionStarts, parsed.SectionStarts);
    EXPECT_EQ(derived.GridStart, parsed.GridStart);
    // The float fields are compared by bit pattern, so a NaN matches only the same NaN and 0 never
    // matches −0, which EXPECT_EQ on floats would get wrong both ways.
    for (auto [a, b] : {std::pair{derived.ClipAreaMinX, parsed.ClipAreaMinX},
                        {derived.ClipAreaMinZ, parsed.ClipAreaMinZ},
                        {derived.ClipAreaMaxX, parsed.ClipAreaMaxX},
                        {derived.ClipAreaMaxZ, parsed.ClipAreaMaxZ},
                        {derived.CellStepX, parsed.CellStepX},
                        {derived.CellStepZ, parsed.CellStepZ},
                        {derived.SizeLimit, parsed.SizeLimit}})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b));
    EXPECT_EQ(derived.CellCountX, parsed.CellCountX);
    EXPECT_EQ(derived.CellCountZ, parsed.CellCountZ);
    EXPECT_EQ(derived.NameOffsets, parsed.NameOffsets);
    ASSERT_EQ(derived.ObjectNames.size(), parsed.ObjectNames.size());
    for (std::size_t i = 0; i < parsed.ObjectNames.size(); ++i) {
        // Compares the bytes of each derived name window with the parsed one, starting at the same
        // index.
        const ObjectName a = derived.ObjectNames[i], b = parsed.ObjectNames[i];
        ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "the window of name " << i;
    }
    EXPECT_EQ(derived.CellReferenceCounts, parsed.CellReferenceCounts);
    EXPECT_EQ(derived.CellIndex, parsed.CellIndex);
    EXPECT_EQ(derived.GridEnd, parsed.GridEnd);
    // Not the most, but never fewer: the next insertion trusts it.
    if (parsed.MostCellReferences >= 0) {
        EXPECT_GE(derived.MostCellReferences, parsed.MostCellReferences);
    }
}

// Three hundred seeds vary the parse depth, the kind of state asked for and the page handling;
// each result is compared with a reload at the same depth.
TEST(InsertCube, TheStateHandedBackIsWhatAParseOfTheWrittenFileGives) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const std::string path = test::WriteTempFile(test::RandomFileBytes(random, fixture));
        const CubeInput in = test::RandomCube(random, fixture);
        // The editor's whole state, a state without the names kept, and
        // klztool's summary, which a parse that keeps no table gives.
        const ParseDepth depth = seed % 3 == 0 ? ParseDepth::Checked : ParseDepth::Whole;
        const NewState state = seed % 3 == 1 ? NewState::Summary : NewState::Whole;
        const CollisionFile before = LoadCollisionFile(path, SystemFileSystem(), depth);
        // A default load gives the cell reference counts from before the insertion, to find the
        // cells it grew.
        const CollisionFile counted = LoadCollisionFile(path);
        // Whether the old pages are given back changes no byte written.
        const ReadPages pages = seed % 2 == 0 ? ReadPages::Kept : ReadPages::GivenBack;
        const InsertOutcome outcome = InsertCube(before, in, SystemFileSystem(),
                                                 {.progress = {}, .state = state, .readPages = pages});
        // A whole parse of the written file gives the reference counts after the insertion.
        const CollisionFile after = LoadCollisionFile(path, SystemFileSystem(), ParseDepth::Whole);
        CollisionFile reloaded = LoadCollisionFile(path, SystemFileSystem(), depth);
        if (state == NewState::Summary) {
            // The summary keeps none of the tables a checked parse keeps.
            reloaded.NameOffsets.clear();
            reloaded.KeepNameBytes(nullptr);
            reloaded.CellIndex.clear();
            reloaded.CellReferenceCounts.clear();
        }
        ExpectSameState(outcome.file, reloaded, "seed " + std::to_string(seed));
        std::vector<std::int32_t> grown;
        // Cells are numbered from 1, and the cells whose count changed are gathered in ascending
        // order; the insertion must report exactly these as its footprint cells.
        for (std::int32_t k = 1; k <= counted.CellCount(); ++k)
            if (after.CellReferenceCounts[k] != counted.CellReferenceCounts[k]) grown.push_back(k);
        EXPECT_EQ(outcome.cells.list(), grown) << "seed " << seed;
        // Removes the temporary directory that holds the written file.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        // Stops at the first failing seed so that one fault does not repeat across hundreds of
        // seeds.
        if (HasFailure()) return;
    }
}

// Grids of a few thousand cells, whose index places several cells: each
// indexed cell moves by the growth of the footprint cells before it.
TEST(InsertCube, TheIndexOfALargeGridMovesWithTheFootprintCellsBeforeIt) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        test::FileSpec fixture = test::RandomFileSpec(random);
        // Grids of 30 ... 70 by 20 ... 40 cells, from 600 to 2800 cells.
        fixture.cellsX = std::uniform_int_distribution<int>(30, 70)(random);
        fixture.cellsZ = std::uniform_int_distribution<int>(20, 40)(random);
        fixture.cells.assign(static_cast<std::size_t>(fixture.cellsX * fixture.cellsZ), {});
        for (auto& refs : fixture.cells)
            refs.assign(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 6)(random)), 0x85000000u);
        const std::string path = test::WriteTempFile(test::RandomFileBytes(random, fixture));
        CubeInput in = test::RandomCube(random, fixture);
        // Eight times the length and breadth spreads the footprint over many cells and so over
        // several indexed cells.
        in.l *= 8, in.b *= 8;
        for (const ParseDepth depth : {ParseDepth::Checked, ParseDepth::Whole}) {
            const CollisionFile before = LoadCollisionFile(path, SystemFileSystem(), depth);
            // With more than two index entries, the shifting of entries after the footprint cells
            // is actually tested.
            ASSERT_GT(before.CellIndex.size(), 2u);
            // Both depths insert into the same file, so the second insertion runs on top of the
            // first one's cube, from a state loaded fresh from the path.
            const InsertOutcome outcome = InsertCube(before, in, SystemFileSystem());
            ExpectSameState(outcome.file, LoadCollisionFile(path, SystemFileSystem(), depth),
                            "seed " + std::to_string(seed));
        }
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        if (HasFailure()) return;
    }
}

// A summary load, and whole loads stripped of the name tables or of the cell tables, must each be
// refused with a FormatError.
TEST(InsertCube, NeedsTheNameTableAndTheCellTables) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    CubeInput in;
    in.x = 5, in.z = 5, in.l = 1, in.b = 1, in.h = 1;
    in.name = "abc";
    in.material = 0;
    const CollisionFile whole = LoadCollisionFile(path);
    CollisionFile noNames = whole, noCells = whole;
    noNames.NameOffsets.clear();
    noNames.KeepNameBytes(nullptr);
    noCells.CellIndex.clear();
    noCells.CellReferenceCounts.clear();
    for (const CollisionFile& loaded :
         {LoadCollisionFile(path, SystemFileSystem(), ParseDepth::Summary), noNames, noCells})
        EXPECT_THROW(InsertCube(loaded, in), FormatError);
    // The file must still hold the builder's bytes, so no refused insertion writes anything.
    EXPECT_EQ(test::ReadFile(path), test::BuildFile(test::WorkedExample()));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace
} // namespace velkar
