/*
 * Tests BuildFileWithCube, InsertCube and MakeInsertionPlan, which add a cube to a collision file.
 * Adding a cube writes a new name, a new 32-byte cube record, and a reference at the front of each
 * grid cell under the cube's box. Byte-for-byte worked examples pin the exact layout. Seeded
 * random files are compared against a literal insertion, and against the rule that old references
 * still name the same records. Other tests check that each refusal throws before any progress
 * callback runs or any byte is written, including refusals based on the file state an earlier
 * insertion handed back, a file changed or cut short on disk, and splitting the footprint check
 * across threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "insert/CubeInsertion.h"
#include "insert/InsertionPlan.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "storage/FileError.h"
#include "storage/FileStamp.h"
#include "storage/MappedFile.h"
#include "tests/insert/LiteralInsertion.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"
#include "tests/support/ThreadedGridWalks.h"

namespace velkar {
namespace {

using layout::CollisionKind;
using Bytes = std::vector<std::uint8_t>;

// Box centred at (5, 1, 5) with extents 4, 2 and 4: it spans X 3 to 7, Y 0 to 2 and Z 3 to 7,
// which lies under cell 1 of the worked grid.
CubeInput WorkedCube() {
    CubeInput in;
    in.x = 5, in.y = 1, in.z = 5, in.l = 4, in.h = 2, in.b = 4;
    in.name = "ab";
    in.material = 3;
    return in;
}

// Copies the half-open byte range from `first` up to `end`.
void Append(Bytes& out, const Bytes& from, std::size_t first, std::size_t end) {
    out.insert(out.end(), from.begin() + static_cast<long>(first), from.begin() + static_cast<long>(end));
}
void AppendI32(Bytes& out, std::int32_t v) {
    std::uint8_t b[4];
    PutI32(b, v);
    out.insert(out.end(), b, b + 4);
}

TEST(BuildFileWithCube, WorkedExampleByteForByte) {
    const Bytes old = test::BuildFile(test::WorkedExample());
    ASSERT_EQ(old.size(), 268u);
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    const Bytes now = BuildFileWithCube(ParseCollisionFile(old), old, WorkedCube(),
                                        [&](std::int32_t m, std::int32_t M) {
                                            progress.push_back({m, M});
                                        });

    Bytes expected;
    Append(expected, old, 0, 28);
    // The header is rewritten: DataOffset 36 becomes 48 (name table +4, new name record +8),
    // ObjectCount becomes 2, and the first name offset moves from 28 to 32 because the table grew
    // by one entry.
    PutI32(expected.data() + 8, 48);
    PutI32(expected.data() + 12, 2);
    PutI32(expected.data() + 24, 32);
    // The second name-table entry points at the new record, just after the 8-byte record of "abc".
    AppendI32(expected, 40);
    Append(expected, old, 28, 36); // the name record "abc", moved to 32
    // "ab" has even length, so it is stored as "ab1": a length of 2 followed by four bytes.
    AppendI32(expected, 2);
    expected.insert(expected.end(), {'a', 'b', '1', 0});
    Append(expected, old, 36, 200); // descriptor, boundary values and the old cube, at 48
    // Offset 112 is the cube count in the descriptor, now at 48 + 64, and it rises from 1 to 2.
    PutI32(expected.data() + 112, 2);
    expected.insert(expected.end(), {0x81, 0, 0, 3});
    AppendI32(expected, 1);
    // The six box floats are the centre minus and plus half of each extent: 5 ∓ 2, 1 ∓ 1 and 5 ∓
    // 2.
    for (float v : {3.0f, 0.0f, 3.0f, 7.0f, 2.0f, 7.0f}) AppendI32(expected, std::bit_cast<std::int32_t>(v));
    Append(expected, old, 200, 204); // the 4 bytes before the grid
    AppendI32(expected, 1);          // cell 1 at 248
    Append(expected, old, 208, 220);
    // Cell 1 grows by eight bytes: the reference to record 1 (offset 32) and four more bytes.
    expected.insert(expected.end(), {0x20, 0, 0, 0x81, 0x6C, 0x6C, 0x6C, 0x6C});
    Append(expected, old, 220, 268); // cells 2, 3, 4

    // 268 + 12 name bytes + 32 record bytes + 8 cell bytes = 320.
    ASSERT_EQ(now.size(), 320u);
    EXPECT_EQ(now, expected);
    const CollisionFile f = ParseCollisionFile(now);
    EXPECT_EQ(f.DataOffset, 48);
    EXPECT_EQ(f.NameOffsets, (std::vector<std::int32_t>{32, 40}));
    EXPECT_EQ(VisibleName(f.ObjectNames[1]), "ab1");
    EXPECT_EQ(f.SectionStart(CollisionKind::Cube), 180);
    EXPECT_EQ(f.GridStart, 248);
    // Cell 1 now spans 24 bytes, 16 of header and 8 more, so cells 2 to 4 start 8 bytes later than
    // the 44-byte shift alone would give.
    EXPECT_EQ(test::CellOffsets(f, now), (std::vector<std::int32_t>{0, 248, 272, 288, 304}));
    // The progress callback is called once at the start and once per footprint cell, and each call
    // carries the total of 1.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {1, 1}}));
}

TEST(BuildFileWithCube, MatchesTheLiteralPassesOnGeneratedFiles) {
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const CubeInput in = test::RandomCube(random, fixture);
        ASSERT_EQ(BuildFileWithCube(loaded, old, in), test::InsertCubeLiterally(loaded, old, in))
            << "seed " << seed << ": box " << in.x << " " << in.z << " extents " << in.l << " " << in.b << " on a "
            << fixture.cellsX << " x " << fixture.cellsZ << " grid";
    }
}

// The bytes a reference names, or nothing for a code that names no section.
Bytes Named(const CollisionFile& f, const Bytes& bytes, std::uint32_t word) {
    // An unknown kind code yields empty bytes, so two such words compare equal.
    const auto ref = layout::DecodeReference(word);
    const auto kind = layout::KindFromCode(ref.kindCode);
    if (!kind) return {};
    const auto at = static_cast<std::size_t>(f.SectionStart(*kind)) + ref.recordOffset;
    return Bytes(bytes.begin() + static_cast<long>(at),
                 bytes.begin() + static_cast<long>(at) + layout::Info(*kind).recordSize);
}

// The new reference, if any, sits in front, so each old reference moves down by `added` slots. Its
// word must not change, because record offsets are counted from the section start, and it must
// still name identical record bytes.
TEST(BuildFileWithCube, EveryOldReferenceStillNamesTheSameRecord) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile before = ParseCollisionFile(old);
        const Bytes now = BuildFileWithCube(before, old, test::RandomCube(random, fixture));
        const CollisionFile after = ParseCollisionFile(now);
        ASSERT_EQ(after.CellCount(), before.CellCount());
        const std::vector<std::int32_t> offsetsBefore = test::CellOffsets(before, old);
        const std::vector<std::int32_t> offsetsAfter = test::CellOffsets(after, now);
        for (std::int32_t k = 1; k <= before.CellCount(); ++k) {
            const std::int32_t n = before.CellReferenceCounts[k];
            const std::int32_t added = after.CellReferenceCounts[k] - n;
            ASSERT_TRUE(added == 0 || added == 1) << "seed " << seed << " cell " << k;
            for (std::int32_t a = 0; a < n; ++a) {
                const auto wordBefore = static_cast<std::uint32_t>(
                    test::I32At(old, offsetsBefore[static_cast<std::size_t>(k)] + 16 + 4 * a));
                const auto wordAfter = static_cast<std::uint32_t>(
                    test::I32At(now, offsetsAfter[static_cast<std::size_t>(k)] + 16 + 4 * (a + added)));
                ASSERT_EQ(wordAfter, wordBefore) << "seed " << seed << " cell " << k;
                ASSERT_EQ(Named(after, now, wordAfter), Named(before, old, wordBefore))
                    << "seed " << seed << " cell " << k;
            }
        }
    }
}

TEST(InsertCube, TwoInsertionsInARowNameTheNextRecordAndObject) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"abc", "de", "fgh"};
    // The fixture has three names and four cubes, so the first insertion writes object index 3 and
    // record 4, and the second writes object index 4 and record 5.
    fixture.counts[layout::Index(CollisionKind::Cube)] = 4; // C = 4
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const CollisionFile first = LoadCollisionFile(path);

    const InsertOutcome one = InsertCube(first, WorkedCube());
    CubeInput second = WorkedCube();
    second.name = "xyz";
    second.x = 15; // cell 2
    // The second insertion starts from the state the first one returned, not from a fresh load of
    // the file.
    const InsertOutcome two = InsertCube(one.file, second);
    EXPECT_EQ(one.footprintCells, 1);
    EXPECT_EQ(two.footprintCells, 1);

    const Bytes bytes = test::ReadFile(path);
    const CollisionFile& f = two.file;
    EXPECT_EQ(f.ObjectCount, 5);
    EXPECT_EQ(f.CubeCount, 6);
    EXPECT_EQ(VisibleName(f.ObjectNames[3]), "ab1");
    EXPECT_EQ(VisibleName(f.ObjectNames[4]), "xyz");
    const std::int32_t cubes = f.SectionStart(CollisionKind::Cube);
    EXPECT_EQ(test::I32At(bytes, cubes + 4 * 32 + 4), 3); // ObjectIndex N
    EXPECT_EQ(test::I32At(bytes, cubes + 5 * 32 + 4), 4); // ObjectIndex N + 1
    const std::vector<std::int32_t> offsets = test::CellOffsets(f, bytes);
    // Reference words for records 4 and 5 are 0x81000000 plus 128 and plus 160.
    EXPECT_EQ(static_cast<std::uint32_t>(test::I32At(bytes, offsets[1] + 16)), 0x81000000u + 32 * 4);
    EXPECT_EQ(static_cast<std::uint32_t>(test::I32At(bytes, offsets[2] + 16)), 0x81000000u + 32 * 5);
    // The returned state carries the stamp of the file as it is after writing, so a further
    // insertion is not refused as a change on disk.
    EXPECT_EQ(f.Stamp, CurrentStamp(path));
}

TEST(InsertCube, AFootprintOverTheFarEdgeStillAddsNameAndRecord) {
    const Bytes old = test::BuildFile(test::WorkedExample());
    CubeInput in = WorkedCube();
    in.x = 19; // maxX 21 >= CellUpperX(2) = 20
    std::int32_t maximum = -1;
    const Bytes now = BuildFileWithCube(ParseCollisionFile(old), old, in,
                                        [&](std::int32_t, std::int32_t M) { maximum = M; });
    // A box under no cell makes the callback report a total of 0.
    EXPECT_EQ(maximum, 0);
    // The file still gains 44 bytes: a 4-byte table entry, the 8-byte record "ab1" and the 32-byte
    // cube record.
    EXPECT_EQ(now.size(), old.size() + 41 + 3);
    const CollisionFile f = ParseCollisionFile(now);
    EXPECT_EQ(f.CubeCount, 2);
    EXPECT_EQ(f.CellReferenceCounts, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
}

TEST(BuildFileWithCube, ClippedToTheGridAddsTheReferenceToTheCoveredCellsOnly) {
    // X 17 ... 21 over the far X edge (20), Z 3 ... 7: the box covers cell 2 alone.
    const Bytes old = test::BuildFile(test::WorkedExample());
    CubeInput in = WorkedCube();
    in.x = 19;
    const Bytes now = BuildFileWithCube(ParseCollisionFile(old), old, in, {}, OutsideGrid::ClipToGrid);

    // Read literally: header, name table and names, descriptor and sections as
    // in the worked example, then cell 1 as it was and cell 2 with its reference.
    Bytes expected;
    Append(expected, old, 0, 28);
    PutI32(expected.data() + 8, 48);
    PutI32(expected.data() + 12, 2);
    PutI32(expected.data() + 24, 32);
    AppendI32(expected, 40);
    Append(expected, old, 28, 36);
    AppendI32(expected, 2);
    expected.insert(expected.end(), {'a', 'b', '1', 0});
    Append(expected, old, 36, 200);
    PutI32(expected.data() + 112, 2);
    expected.insert(expected.end(), {0x81, 0, 0, 3});
    AppendI32(expected, 1);
    // x 19 with extent 4 gives X from 17 to 21. That range is stored unclipped even though only
    // the cell reference is clipped to the grid.
    for (float v : {17.0f, 0.0f, 3.0f, 21.0f, 2.0f, 7.0f}) AppendI32(expected, std::bit_cast<std::int32_t>(v));
    // Cell 2 begins at 220, and its 4-byte count is replaced by 1.
    Append(expected, old, 200, 220); // the 4 bytes before the grid and cell 1, untouched
    AppendI32(expected, 1);          // cell 2 now holds one reference
    Append(expected, old, 224, 236);
    expected.insert(expected.end(), {0x20, 0, 0, 0x81, 0x6C, 0x6C, 0x6C, 0x6C});
    Append(expected, old, 236, 268); // cells 3 and 4

    EXPECT_EQ(now, expected);
    EXPECT_EQ(now, test::InsertCubeLiterally(ParseCollisionFile(old), old, in, OutsideGrid::ClipToGrid));
    const CollisionFile f = ParseCollisionFile(now);
    EXPECT_EQ(f.CellReferenceCounts, (std::vector<std::int32_t>{0, 0, 1, 0, 0}));
    // Without clipping the same box reaches no cell.
    EXPECT_EQ(ParseCollisionFile(BuildFileWithCube(ParseCollisionFile(old), old, in)).CellReferenceCounts,
              (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
}

TEST(BuildFileWithCube, ClippedMatchesTheLiteralPassesOnGeneratedFiles) {
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const CubeInput in = test::RandomCube(random, fixture);
        ASSERT_EQ(BuildFileWithCube(loaded, old, in, {}, OutsideGrid::ClipToGrid),
                  test::InsertCubeLiterally(loaded, old, in, OutsideGrid::ClipToGrid))
            << "seed " << seed;
    }
}

// The new name's characters start at 44, after its 4-byte length at 40. DataOffset becomes 36 + 4
// (table entry) + 4 (length) + the stored length + 1 (terminator). For "ab1" that is 48.
TEST(InsertCube, NamesOfEvenLengthGetAOneAndOthersStayAsTyped) {
    const Bytes old = test::BuildFile(test::WorkedExample());
    const CollisionFile loaded = ParseCollisionFile(old);
    const std::pair<std::string, std::string> names[] = {
        {"a", "a"}, {"ab", "ab1"}, {"a.c", "a.c"}, {std::string(40, 'n'), std::string(40, 'n') + "1"}};
    for (const auto& [typed, stored] : names) {
        CubeInput in = WorkedCube();
        in.name = typed;
        const Bytes now = BuildFileWithCube(loaded, old, in);
        const std::string record(now.begin() + 44, now.begin() + 44 + static_cast<long>(stored.size()) + 1);
        EXPECT_EQ(record, stored + '\0') << typed;
        EXPECT_EQ(test::I32At(now, 8), 36 + 9 + static_cast<std::int32_t>(stored.size())) << typed;
    }
}

// A file whose name table reaches past DataOffset: no names, DataOffset 24,
// and an ObjectCount of 3 whose table entries fall on the descriptor's zeros.
Bytes NameTablePastDataOffset() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names.clear();
    fixture.clipMaxX = 0;
    Bytes bytes = test::BuildFile(fixture);
    // Offset 12 is ObjectCount.
    PutI32(bytes.data() + 12, 3);
    return bytes;
}

Bytes CellWithFullList() {
    test::FileSpec fixture = test::WorkedExample();
    // Cell 1 holds 5000 references, one more than any insertion may add to.
    fixture.cells = {std::vector<std::uint32_t>(5000, 0x81000000u)};
    return test::BuildFile(fixture);
}

struct Refusal {
    const char* why;
    Bytes file;
    CubeInput input;
};

std::vector<Refusal> Refusals() {
    const Bytes worked = test::BuildFile(test::WorkedExample());
    // Each case is the worked cube with one field broken.
    auto with = [](auto change) {
        CubeInput in = WorkedCube();
        change(in);
        return in;
    };
    return {
        {"material below the table", worked, with([](CubeInput& in) { in.material = -1; })},
        {"material past the table", worked, with([](CubeInput& in) { in.material = 46; })},
        {"empty name", worked, with([](CubeInput& in) { in.name.clear(); })},
        {"box beyond the float range", worked, with([](CubeInput& in) { in.x = 1e39; })},
        {"extent beyond the float range", worked, with([](CubeInput& in) { in.h = -1e300; })},
        {"not a number", worked, with([](CubeInput& in) { in.b = NAN; })},
        {"name table past DataOffset", NameTablePastDataOffset(), WorkedCube()},
        {"cell already holds 5000 references", CellWithFullList(), WorkedCube()},
    };
}

// Each refusal must throw before the progress callback runs, and must leave the file on disk
// unchanged.
TEST(InsertCube, RefusalsLeaveTheFileByteIdentical) {
    for (const Refusal& r : Refusals()) {
        const std::string path = test::WriteTempFile(r.file);
        const CollisionFile loaded = LoadCollisionFile(path);
        bool progressed = false;
        EXPECT_THROW(InsertCube(loaded, r.input, SystemFileSystem(),
                                {.progress = [&](std::int32_t, std::int32_t) { progressed = true; }}),
                     FormatError)
            << r.why;
        EXPECT_FALSE(progressed) << r.why;
        EXPECT_EQ(test::ReadFile(path), r.file) << r.why;
    }
}

// A large footprint is checked in two halves at once; the full cell told of
// is still the first in the footprint's order, whichever half holds it.
TEST(BuildFileWithCube, AFootprintCheckedInHalvesTellsOfItsFirstFullCell) {
    const test::ThreadedGridWalks walks; // so that four cells make two halves
    CubeInput everyCell = WorkedCube();
    // Centre 10 and extent 16 span 2 to 18 on both axes, which covers all four cells.
    everyCell.x = 10, everyCell.z = 10, everyCell.l = 16, everyCell.b = 16;
    for (const auto& [full, told] :
         std::vector<std::pair<std::vector<int>, int>>{{{4}, 4}, {{3}, 3}, {{2, 3}, 2}, {{1, 4}, 1}, {{2, 3, 4}, 2}}) {
        test::FileSpec fixture = test::WorkedExample();
        fixture.cells.assign(4, {});
        for (const int k : full) fixture.cells[static_cast<std::size_t>(k - 1)].assign(5000, 0x81000000u);
        const Bytes old = test::BuildFile(fixture);
        try {
            BuildFileWithCube(ParseCollisionFile(old), old, everyCell);
            ADD_FAILURE() << "a full cell was not refused";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::InputRefused);
            // rfind at position 0 checks that the message starts with "cell k at offset".
            EXPECT_EQ(std::string(e.what()).rfind("cell " + std::to_string(told) + " at offset", 0), 0u) << e.what();
        }
    }
}

// A mapped file cut short while a large footprint is checked in halves:
// whichever half reads a vanished page, the check ends with the mapping's
// refusal on the caller's thread, and the process goes on.
TEST(MakeInsertionPlan, AFileCutShortUnderAFootprintCheckedInHalvesIsRefused) {
    const test::ThreadedGridWalks walks;
    test::FileSpec fixture = test::WorkedExample();
    fixture.clipMaxX = fixture.clipMaxZ = 640;
    fixture.cellsX = fixture.cellsZ = 64; // 4096 cells of 44 bytes: 44 pages of grid
    fixture.cells.assign(4096, std::vector<std::uint32_t>(5, 0x81000000u));
    const Bytes bytes = test::BuildFile(fixture);
    CubeInput everyCell = WorkedCube();
    // Centre 320 and extent 630 span 5 to 635 on both axes, which covers all 4096 cells.
    everyCell.x = everyCell.z = 320, everyCell.l = everyCell.b = 630;
    // Cut in the front half (both halves fault) and in the back half alone.
    for (const double at : {0.25, 0.75}) {
        const std::string path = test::WriteTempFile(bytes);
        const CollisionFile loaded = LoadCollisionFile(path, SystemFileSystem(), ParseDepth::Checked);
        const MappedFile mapped(path);
        const auto gridBytes = static_cast<double>(loaded.GridEnd - loaded.GridStart);
        std::filesystem::resize_file(path,
                                     static_cast<std::uintmax_t>(loaded.GridStart + at * gridBytes) / 4096 * 4096);
        try {
            // ReadMapped runs the plan against the mapping and turns a read from a vanished page
            // into a FileError.
            ReadMapped(mapped, [&] { MakeInsertionPlan(loaded, mapped.bytes(), everyCell); });
            ADD_FAILURE() << "the plan read vanished pages without a refusal, cut at " << at;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("became shorter"), std::string::npos) << e.what();
        }
    }
}

// The state an insertion hands back still tells the next one which cells may
// be full: a cell one reference short of full takes a cube, and then refuses
// the next before a byte is written.
TEST(InsertCube, ACellFilledByTheLastInsertionRefusesTheNextUnwritten) {
    test::FileSpec fixture = test::WorkedExample();
    // Cell 1 has 4999 references, so the first cube fills it to 5000.
    fixture.cells = {std::vector<std::uint32_t>(4999, 0x81000000u)};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const InsertOutcome first = InsertCube(LoadCollisionFile(path), WorkedCube());
    const Bytes full = test::ReadFile(path);
    bool progressed = false;
    try {
        InsertCube(first.file, WorkedCube(), SystemFileSystem(),
                   {.progress = [&](std::int32_t, std::int32_t) { progressed = true; }});
        ADD_FAILURE() << "a cube went into a full cell";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::InputRefused);
        EXPECT_NE(std::string(e.what()).find("already holds 5000 references"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(progressed);
    EXPECT_EQ(test::ReadFile(path), full);
    // Removes the temporary folder holding the file.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

// A state that tells too few references for its fullest cell: the rewrite
// still refuses the full cell as the plan would, and the file stays as it was.
TEST(InsertCube, AStateThatUnderstatesTheFullestCellStillHasTheFullCellRefused) {
    const Bytes old = CellWithFullList();
    const std::string path = test::WriteTempFile(old);
    CollisionFile loaded = LoadCollisionFile(path, SystemFileSystem(), ParseDepth::Checked);
    const CollisionFile parsed = ParseCollisionFile(old);
    std::string planned;
    try {
        // The refusal message from a plan over the same bytes is kept, to compare with what
        // InsertCube says.
        MakeInsertionPlan(parsed, old, WorkedCube());
    } catch (const FormatError& e) {
        planned = e.what();
    }
    ASSERT_NE(planned, "");
    // Understating the fullest cell must not let InsertCube skip its check of the cell lists.
    loaded.MostCellReferences = 0;
    try {
        InsertCube(loaded, WorkedCube());
        ADD_FAILURE() << "a cube went into a full cell";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::InputRefused);
        EXPECT_EQ(e.what(), planned);
    }
    EXPECT_EQ(test::ReadFile(path), old);
    const auto folder = std::filesystem::path(path).parent_path();
    // The folder must hold only the original file after the refusal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left";
    std::filesystem::remove_all(folder);
}

TEST(InsertCube, AFileChangedSinceItWasOpenedIsNotWritten) {
    const Bytes old = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(old);
    const CollisionFile loaded = LoadCollisionFile(path);
    Bytes changed = old;
    changed.push_back(0);
    { std::ofstream(path, std::ios::binary | std::ios::app).put('\0'); }
    try {
        InsertCube(loaded, WorkedCube());
        FAIL() << "a changed file was written";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadFile(path), changed);
}

TEST(BuildFileWithCube, RefusesBytesThatAreNotTheLoadedFile) {
    const Bytes old = test::BuildFile(test::WorkedExample());
    const CollisionFile loaded = ParseCollisionFile(old);
    Bytes longer = old;
    longer.push_back(0);
    EXPECT_THROW(BuildFileWithCube(loaded, longer, WorkedCube()), FormatError);
    Bytes otherCount = old;
    // Zeroes the cube count in the descriptor, at 36 + 64.
    PutI32(otherCount.data() + 36 + 64, 0);
    EXPECT_THROW(BuildFileWithCube(loaded, otherCount, WorkedCube()), FormatError);
    Bytes otherCell = old;
    // Sets cell 1's reference count, at the start of the grid (204), to 1.
    PutI32(otherCell.data() + 204, 1);
    EXPECT_THROW(BuildFileWithCube(loaded, otherCell, WorkedCube()), FormatError);
}

TEST(BuildFileWithCube, ACubeRecordBeyondTheReachOfAReferenceIsRefusedOnlyWithCells) {
    test::FileSpec fixture = test::WorkedExample();
    // The new record would be index 2^19, at offset 2^24, which a reference cannot reach.
    fixture.counts[layout::Index(CollisionKind::Cube)] = (1 << 19); // 32 x C = 2^24
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    EXPECT_THROW(BuildFileWithCube(loaded, old, WorkedCube()), FormatError);
    CubeInput outside = WorkedCube();
    outside.z = 30; // no cell: nothing has to reach the record
    EXPECT_EQ(BuildFileWithCube(loaded, old, outside).size(), old.size() + 44);

    fixture.counts[layout::Index(CollisionKind::Cube)] = (1 << 19) - 1; // the last reachable record
    const Bytes fits = test::BuildFile(fixture);
    const Bytes now = BuildFileWithCube(ParseCollisionFile(fits), fits, WorkedCube());
    const CollisionFile f = ParseCollisionFile(now);
    // The new record is index 2^19 − 1, so its reference is 0x81000000 + 32 × (2^19 − 1) =
    // 0x81FFFFE0.
    EXPECT_EQ(static_cast<std::uint32_t>(test::I32At(now, test::CellOffsets(f, now)[1] + 16)), 0x81FFFFE0u);
}

} // namespace
} // namespace velkar
