/*
 * Holds the collision file parse to its byte layout and its refusals at each ParseDepth.
 * ParseCollisionFile run over bytes in order is the reference: fixtures from the test builder are
 * traced field by field, cut short or overwritten, and each refusal must be a FormatError whose
 * message names the field, cell or offset. ReadCollisionFile and LoadCollisionFile read from a
 * temporary path and may check or walk the grid on a thread beside the name reading. They must
 * refuse every prefix with the same message and give the same cell index, counts and grid end.
 * Other tests pin which fields each depth fills and how a name ends inside its window.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"
#include "tests/support/ThreadedGridWalks.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// The smallest file traced: data from offset 36, one name at 28, Mesh4ds and Cube both starting at
// 168 so Mesh4ds is empty, the one cube taking 168 to 200 so every later section is empty at 200,
// and the grid from 204. Its four empty cells take 16 bytes each, at 204, 220, 236 and 252, and
// end at 268, the file size.
TEST(Loader, WorkedLayoutOfTheSmallestCubeFile) {
    auto bytes = test::BuildFile(test::WorkedExample());
    ASSERT_EQ(bytes.size(), 268u);
    CollisionFile f = ParseCollisionFile(bytes);
    EXPECT_EQ(f.DataOffset, 36);
    EXPECT_EQ(f.ObjectCount, 1);
    EXPECT_EQ(f.NameOffsets, std::vector<std::int32_t>{28});
    EXPECT_EQ(VisibleName(f.ObjectNames[0]), "abc");
    EXPECT_EQ(f.SectionStart(CollisionKind::Mesh4ds), 168);
    EXPECT_EQ(f.SectionStart(CollisionKind::Cube), 168);
    for (auto k : {CollisionKind::RotationalCube, CollisionKind::Cylinder, CollisionKind::Plane, CollisionKind::Sphere})
        EXPECT_EQ(f.SectionStart(k), 200);
    EXPECT_EQ(f.GridStart, 204);
    // Cells are numbered from 1, so slot 0 of the offsets and of the reference counts is a
    // placeholder 0.
    EXPECT_EQ(test::CellOffsets(f, bytes), (std::vector<std::int32_t>{0, 204, 220, 236, 252}));
    EXPECT_EQ(f.CellIndex, std::vector<std::int32_t>{204});
    EXPECT_EQ(f.CellReferenceCounts, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(f.GridEnd, 268);
    EXPECT_EQ(f.CubeCount, 1);
    EXPECT_FLOAT_EQ(f.CellStepX, 10.0f);
}

TEST(Loader, EveryShorterPrefixOfAGoodFileIsRefused) {
    test::FileSpec fixture = test::WorkedExample();
    // Names longer than the 30-byte window, and cells of 2, 0, 1 and 4 references, give prefixes
    // that can end inside a name, a section or a cell record of each size.
    fixture.names = {"first", "a name well over thirty bytes long"};
    fixture.counts = {1, 1, 1, 1, 1, 1};
    fixture.cells = {{0x81000000u, 0x00000000u}, {}, {0x84000000u}, {0x80000000u, 1, 2, 3}};
    auto bytes = test::BuildFile(fixture);
    const std::size_t gridStart = static_cast<std::size_t>(ParseCollisionFile(bytes).GridStart);
    // The depths that walk the grid refuse every prefix; the others every
    // prefix that cuts a section or the bytes before the grid.
    for (ParseDepth depth : {ParseDepth::Summary, ParseDepth::Checked, ParseDepth::Whole}) {
        // Summary does not walk the grid, so a prefix that only cuts cell records is accepted
        // there; only prefixes shorter than GridStart must be refused at that depth.
        const bool walks = depth != ParseDepth::Summary;
        ASSERT_NO_THROW(ParseCollisionFile(bytes, depth));
        for (std::size_t n = 0; n < (walks ? bytes.size() : gridStart); ++n) {
            std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
            EXPECT_THROW(ParseCollisionFile(prefix, depth), FormatError)
                << "prefix of " << n << " bytes at depth " << static_cast<int>(depth);
        }
    }
}

// Cell 4 of the worked example is a 16-byte record from 252 to 268; with one byte dropped the file
// is 267 bytes, so that record is the first to run past the end, and the message names cell 4 and
// offset 252.
TEST(Loader, TheCellThatRunsPastTheEndIsNamedWithItsOffset) {
    auto bytes = test::BuildFile(test::WorkedExample());
    bytes.resize(bytes.size() - 1);
    try {
        ParseCollisionFile(bytes);
        FAIL() << "a truncated grid was accepted";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "cell 4's record at offset 252 runs past the end of the file (267 bytes)");
        EXPECT_EQ(e.offset(), 252);
    }
}

// One row of the table: its name becomes the test name, value is written as a 32-bit integer at
// offset, and message must appear within the FormatError's text.
struct Refusal {
    const char* name;
    std::size_t offset; // where the bad integer goes
    std::int32_t value;
    const char* message;
};

class LoaderRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(LoaderRefuses, WithAMessageNamingTheField) {
    auto bytes = test::BuildFile(test::WorkedExample());
    PutI32(bytes.data() + GetParam().offset, GetParam().value);
    try {
        ParseCollisionFile(bytes);
        FAIL() << "accepted";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Offsets follow the worked example, with DataOffset 36: CellCountX at 36 + 24 = 60 and CubeCount
// at 36 + 64 = 100. A DataOffset of -100 puts Mesh4dsCount at -52, 48 bytes after it. A stored
// name offset of 250 names offset 254, four bytes on. 0x10000000 objects is 268435456 name table
// entries. Offset 204 is cell 1's record, whose first integer is its reference count.
INSTANTIATE_TEST_SUITE_P(
    BadHeaders, LoaderRefuses,
    testing::Values(Refusal{"NegativeObjectCount", 12, -1, "ObjectCount -1 at offset 12 is negative"},
                    Refusal{"NegativeCellCountX", 36 + 24, -2, "CellCountX -2 at offset 60 is negative"},
                    Refusal{"NegativeCubeCount", 36 + 64, -1, "CubeCount -1 at offset 100 is negative"},
                    Refusal{"DataOffsetNearTheTop", 8, 0x7FFFFFF0, "overflows 32-bit arithmetic"},
                    Refusal{"DataOffsetNegative", 8, -100, "Mesh4dsCount at offset -52 lies before the start"},
                    Refusal{"CellCountXWhoseBoundaryValuesRunPastTheEnd", 36 + 24, 0x10000, "runs past the end"},
                    Refusal{"CountWhoseSectionOverflows", 36 + 88, 0x7FFFFFFF, "overflows 32-bit arithmetic"},
                    Refusal{"HugeObjectCount", 12, 0x10000000, "name table (268435456 entries)"},
                    Refusal{"NameOffsetPastTheEnd", 24, 250, "object 0's name at offset 254 runs past the end"},
                    Refusal{"NegativeReferenceCount", 204, -1,
                            "cell 1's reference count -1 at offset 204 is negative"}),
    [](const testing::TestParamInfo<Refusal>& p) { return p.param.name; });

// 65536 x 65536 cells: W + H + 2 boundary values that the file holds, so every
// check before the grid passes, and a product of 2^32 that wraps to no cells at all.
TEST(Loader, CellCountsWhoseProductOverflowsAreRefused) {
    test::FileSpec fixture = test::WorkedExample();
    // 0 + 131072 + 2 boundary values is the same number of values as 65536 + 65536 + 2, so once
    // both counts are rewritten below, the file still holds room for them.
    fixture.cellsX = 0; // no cell records, and room for 0 + 131072 + 2 boundary values
    fixture.cellsZ = 0x20000;
    auto bytes = test::BuildFile(fixture);
    PutI32(bytes.data() + 36 + 24, 0x10000);
    PutI32(bytes.data() + 36 + 28, 0x10000);
    // Summary stops before the grid and never multiplies the two counts, so it accepts the file;
    // only the depths that walk it reach the product.
    ASSERT_NO_THROW(ParseCollisionFile(bytes, ParseDepth::Summary));
    const std::string said =
        "the number of cells (CellCountX x CellCountZ) overflows 32-bit arithmetic (65536 x 65536)";
    // Both walking depths must give the same whole message, counts included.
    for (ParseDepth depth : {ParseDepth::Checked, ParseDepth::Whole}) {
        try {
            ParseCollisionFile(bytes, depth);
            ADD_FAILURE() << "accepted at depth " << static_cast<int>(depth);
        } catch (const FormatError& e) {
            EXPECT_EQ(e.what(), said) << "depth " << static_cast<int>(depth);
        }
    }
    // The walk that runs beside the reader of the names.
    const std::string path = test::WriteTempFile(bytes);
    try {
        // The callback waits on the check, so a refusal found by the walk beside the names comes
        // out of this call.
        ReadCollisionFile(path, ParseDepth::Checked, [](CollisionFile&, GridCheck& check) { check.wait(); });
        ADD_FAILURE() << "accepted by the walk beside the names";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.what(), said);
    }
}

// The name ends at the window's first NUL, wherever it stands; a window
// without one is the name whole. High bytes and bytes after the NUL do not count.
TEST(VisibleName, EndsAtTheFirstNulOfTheWindow) {
    // nul runs up to kNameWindow inclusive; at kNameWindow no NUL is placed, and the whole window
    // is the name.
    for (int nul = 0; nul <= layout::kNameWindow; ++nul) {
        std::array<std::uint8_t, layout::kNameWindow> window{};
        for (int i = 0; i < layout::kNameWindow; ++i)
            window[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 + i);
        if (nul < layout::kNameWindow) window[static_cast<std::size_t>(nul)] = 0;
        // A second NUL five bytes later must not move the end: only the first one counts.
        if (nul + 5 < layout::kNameWindow) window[static_cast<std::size_t>(nul + 5)] = 0;
        EXPECT_EQ(VisibleName(ObjectName(window)).size(), static_cast<std::size_t>(nul)) << nul;
    }
}

TEST(Loader, EachDepthKeepsWhatItsReadersUse) {
    test::FileSpec fixture = test::WorkedExample();
    // One reference in cell 1 makes MostCellReferences 1 after any walk of the grid.
    fixture.cells = {{0x81000000u}, {}, {}, {}};
    const auto bytes = test::BuildFile(fixture);
    const CollisionFile whole = ParseCollisionFile(bytes);
    struct Case {
        ParseDepth depth;
        bool inPlace, offsets, names, index, counts, walks;
    };
    // Each row: depth, whether the parse runs in place, then which of the name offsets, names,
    // cell index, reference counts and grid walk that combination is expected to keep.
    for (const Case c : {Case{ParseDepth::Summary, false, false, false, false, false, false},
                         Case{ParseDepth::Summary, true, false, false, false, false, false},
                         Case{ParseDepth::Checked, false, true, false, true, false, true},
                         Case{ParseDepth::Checked, true, true, true, true, false, true},
                         Case{ParseDepth::Whole, false, true, true, true, true, true},
                         Case{ParseDepth::Whole, true, true, true, true, true, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.depth)) + (c.inPlace ? ", in place" : ""));
        // Section starts and GridStart are kept at every depth; a GridEnd of 0 and a
        // MostCellReferences of -1 show that the grid was never walked.
        const CollisionFile f = ParseCollisionFile(bytes, c.depth, {}, c.inPlace);
        EXPECT_EQ(f.SectionStarts, whole.SectionStarts);
        EXPECT_EQ(f.GridStart, whole.GridStart);
        EXPECT_EQ(f.NameOffsets, c.offsets ? whole.NameOffsets : std::vector<std::int32_t>{});
        EXPECT_EQ(f.ObjectNames.size(), c.names ? 1u : 0u);
        EXPECT_EQ(f.CellIndex, c.index ? whole.CellIndex : std::vector<std::int32_t>{});
        EXPECT_EQ(f.CellReferenceCounts, c.counts ? whole.CellReferenceCounts : std::vector<std::int32_t>{});
        EXPECT_EQ(f.GridEnd, c.walks ? whole.GridEnd : 0);
        EXPECT_EQ(f.MostCellReferences, c.walks ? 1 : -1);
    }
}

// An insertion trusts it to tell that no cell is full, whichever thread walked the grid.
TEST(Loader, KeepsTheMostReferencesOfAnyCell) {
    test::FileSpec fixture = test::WorkedExample();
    // Cells of 0, 3, 0 and 1 references, so the most of any cell is 3, held by cell 2 rather than
    // the last cell.
    fixture.cells = {{}, {0x81000000u, 0, 0}, {}, {0x81000000u}};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    for (const bool threaded : {false, true}) {
        std::optional<test::ThreadedGridWalks> walks;
        // While a ThreadedGridWalks lives, loads walk the grid on a thread beside the name
        // reading; without it they walk after the names, and both must report 3.
        if (threaded) walks.emplace();
        for (const ParseDepth depth : {ParseDepth::Checked, ParseDepth::Whole})
            EXPECT_EQ(LoadCollisionFile(path, SystemFileSystem(), depth).MostCellReferences, 3)
                << (threaded ? "beside the names" : "after the names");
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

// A reader that uses the file once sees the names in place, at either depth
// that reads them, and keeps what it moves out once the names go.
TEST(Loader, NamesReadInPlaceAreTheNamesOfTheWholeParse) {
    test::FileSpec fixture = test::WorkedExample();
    // An empty name and a repeated one check that names are matched by position, not by value.
    fixture.names = {"abc", "a name of well over thirty bytes", "", "abc"};
    const std::vector<std::uint8_t> bytes = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(bytes);
    const CollisionFile whole = ParseCollisionFile(bytes);
    for (const ParseDepth depth : {ParseDepth::Whole, ParseDepth::Checked}) {
        SCOPED_TRACE(static_cast<int>(depth));
        CollisionFile kept;
        ReadCollisionFile(path, depth, [&](CollisionFile& f) {
            ASSERT_EQ(f.ObjectNames.size(), whole.ObjectNames.size());
            for (std::size_t i = 0; i < f.ObjectNames.size(); ++i)
                EXPECT_EQ(VisibleName(f.ObjectNames[i]), VisibleName(whole.ObjectNames[i])) << i;
            EXPECT_EQ(f.NameOffsets, whole.NameOffsets);
            // Letting the name bytes go before the move; the test expects the names gone
            // afterwards while the grid results moved out stay equal to the whole parse.
            f.KeepNameBytes(nullptr);
            kept = std::move(f);
        });
        EXPECT_EQ(kept.GridEnd, whole.GridEnd);
        EXPECT_EQ(kept.CellIndex, whole.CellIndex);
        EXPECT_TRUE(kept.ObjectNames.empty());
    }
}

// With the grid checked alongside (here on a thread however small), a file
// is refused as the parse in order refuses it, with the same message: every
// prefix of a good file (the names' refusals before the grid's), whether or
// not the reader waits for the check; a good file's walk hands over the cell
// index of the parse in order.
TEST(Loader, TheGridCheckedAlongsideRefusesAsTheParseInOrder) {
    const test::ThreadedGridWalks threaded;
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"first", "a name well over thirty bytes long"};
    fixture.cells = {{0x81000000u, 0x00000000u}, {}, {0x84000000u}, {0x80000000u, 1, 2, 3}};
    const auto bytes = test::BuildFile(fixture);
    // n runs up to the full size, so the whole good file is one of the cases and must be accepted
    // by both paths.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        const std::string path = test::WriteTempFile(prefix);
        std::string inOrder;
        CollisionFile parsed;
        try {
            // inOrder stays empty when the in-order parse accepts the prefix, and every comparison
            // below is against that empty string.
            parsed = ParseCollisionFile(prefix, ParseDepth::Checked);
        } catch (const FormatError& e) {
            inOrder = e.what();
        }
        for (const bool waits : {true, false}) {
            std::string alongside;
            std::size_t names = 0;
            CollisionFile moved;
            try {
                ReadCollisionFile(path, ParseDepth::Checked, [&](CollisionFile& f, GridCheck& check) {
                    names = f.ObjectNames.size();
                    // Without waiting, the callback never touches the check, yet the call must
                    // still refuse as the in-order parse does.
                    if (!waits) return;
                    // moveInto hands the walk's cell index and grid end into f, and they are
                    // copied out to compare with the in-order parse.
                    check.moveInto(f);
                    moved.CellIndex = f.CellIndex;
                    moved.GridEnd = f.GridEnd;
                });
            } catch (const FormatError& e) {
                alongside = e.what();
            }
            EXPECT_EQ(alongside, inOrder) << "prefix of " << n << " bytes, " << (waits ? "waiting" : "not waiting");
            if (inOrder.empty()) {
                EXPECT_EQ(names, 2u);
                if (waits) {
                    EXPECT_EQ(moved.CellIndex, parsed.CellIndex);
                    EXPECT_EQ(moved.GridEnd, parsed.GridEnd);
                }
            }
        }
    }
    // A callback that takes a GridCheck is accepted at Checked but refused at Whole with
    // std::invalid_argument rather than a FormatError.
    EXPECT_THROW(ReadCollisionFile(test::WriteTempFile(bytes), ParseDepth::Whole, [](CollisionFile&, GridCheck&) {}),
                 std::invalid_argument);
}

// A load that reads the names and walks the grid walks it on a thread of its
// own (here however small the grid): every prefix of a good file is refused
// with the message of the parse in order, the names' refusals before the
// grid's, and a good file gives the state of that parse.
TEST(Loader, TheGridWalkedAlongsideTheNamesRefusesAsTheParseInOrder) {
    const test::ThreadedGridWalks threaded;
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"first", "a name well over thirty bytes long"};
    fixture.cells = {{0x81000000u, 0x00000000u}, {}, {0x84000000u}, {0x80000000u, 1, 2, 3}};
    const auto bytes = test::BuildFile(fixture);
    for (const ParseDepth depth : {ParseDepth::Checked, ParseDepth::Whole}) {
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            SCOPED_TRACE("depth " + std::to_string(static_cast<int>(depth)) + ", prefix of " + std::to_string(n));
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
            const std::string path = test::WriteTempFile(prefix);
            std::string inOrder, loaded, read;
            CollisionFile parsed, fromLoad, fromRead;
            // Keeps the FormatError message, or leaves it empty when the parse accepts, so the
            // three paths compare as strings.
            const auto refusal = [](const std::function<void()>& parse, std::string& message) {
                try {
                    parse();
                } catch (const FormatError& e) {
                    message = e.what();
                }
            };
            refusal([&] { parsed = ParseCollisionFile(prefix, depth); }, inOrder);
            refusal([&] { fromLoad = LoadCollisionFile(path, SystemFileSystem(), depth); }, loaded);
            // ReadCollisionFile hands the parsed file to the callback, so the cell index must be
            // copied out inside it.
            refusal(
                [&] { ReadCollisionFile(path, depth, [&](CollisionFile& f) { fromRead.CellIndex = f.CellIndex; }); },
                read);
            EXPECT_EQ(loaded, inOrder);
            EXPECT_EQ(read, inOrder);
            if (inOrder.empty()) {
                EXPECT_EQ(fromLoad.CellIndex, parsed.CellIndex);
                EXPECT_EQ(fromLoad.CellReferenceCounts, parsed.CellReferenceCounts);
                EXPECT_EQ(fromLoad.GridEnd, parsed.GridEnd);
                EXPECT_EQ(fromLoad.NameOffsets, parsed.NameOffsets);
                EXPECT_EQ(fromRead.CellIndex, parsed.CellIndex);
            }
            // Each prefix gets its own temporary directory, removed here so the loop over every
            // prefix at both depths does not leave them behind.
            std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        }
    }
}

// A default FileSpec has no objects; with no cells as well, every count is zero.
TEST(Loader, EmptyGridAndNoObjects) {
    test::FileSpec fixture;
    fixture.cellsX = 0;
    fixture.cellsZ = 0;
    auto bytes = test::BuildFile(fixture);
    CollisionFile f = ParseCollisionFile(bytes);
    EXPECT_EQ(f.ObjectCount, 0);
    // With no objects and every section empty, Mesh4ds starts 116 bytes after DataOffset and the
    // grid 4 bytes after that.
    EXPECT_EQ(f.SectionStart(CollisionKind::Mesh4ds), f.DataOffset + 116);
    EXPECT_EQ(f.GridStart, f.DataOffset + 120);
    EXPECT_EQ(f.CellCount(), 0);
    // Even with no cells the reference counts keep their placeholder slot 0, so the vector holds
    // one entry.
    EXPECT_EQ(f.CellReferenceCounts.size(), 1u);
    EXPECT_TRUE(f.CellIndex.empty());
}

TEST(Loader, NameWindowIsThirtyBytesWhateverTheNameLength) {
    test::FileSpec fixture = test::WorkedExample();
    // An empty name, a duplicate pair and a 40-character name that the 30-byte window cuts to 30.
    fixture.names = {"", "dup", "dup", std::string(40, 'x')};
    auto bytes = test::BuildFile(fixture);
    CollisionFile f = ParseCollisionFile(bytes);
    ASSERT_EQ(f.ObjectNames.size(), 4u);
    EXPECT_EQ(VisibleName(f.ObjectNames[0]), "");
    EXPECT_EQ(VisibleName(f.ObjectNames[1]), "dup");
    EXPECT_EQ(VisibleName(f.ObjectNames[2]), "dup");
    EXPECT_EQ(VisibleName(f.ObjectNames[3]), std::string(30, 'x'));
    // The window of a short name carries the bytes after its NUL.
    EXPECT_EQ(f.ObjectNames[1][3], 0);
    EXPECT_EQ(f.ObjectNames[1][4], 2); // the next record's leading integer
}

TEST(Loader, CountsOneToFourGiveRecordSizes24To36) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cellsX = 5;
    fixture.cellsZ = 1;
    // Cells of 0, 1, 2, 3 and 4 references; from the expected sizes, an empty record is 16 bytes
    // and each further reference adds 4 to a base of 20, so 1 gives 24 and 4 gives 36.
    fixture.cells = {{}, {0x81000000u}, {0x81000000u, 0x81000000u}, {1, 2, 3}, {1, 2, 3, 4}};
    const std::vector<std::uint8_t> bytes = test::BuildFile(fixture);
    CollisionFile f = ParseCollisionFile(bytes);
    const std::vector<std::int32_t> offsets = test::CellOffsets(f, bytes);
    std::vector<std::int32_t> sizes{0};
    // Sizes come from the gaps between consecutive records from cell 1 on; the last record has no
    // successor, so its size is measured to GridEnd.
    for (std::size_t k = 2; k < offsets.size(); ++k) sizes.push_back(offsets[k] - offsets[k - 1]);
    sizes.push_back(f.GridEnd - offsets.back());
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{0, 16, 24, 28, 32, 36}));
    EXPECT_EQ(f.CellReferenceCounts, (std::vector<std::int32_t>{0, 0, 1, 2, 3, 4}));
}

} // namespace
} // namespace velkar
