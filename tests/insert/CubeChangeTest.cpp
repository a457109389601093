/*
 * Tests that PlanCubeChange rewrites one existing cube record to a new box and material, and moves
 * that record's references between grid cells. The plan comes back as splices, which the tests
 * apply to the bytes. Each test then checks three things: the result matches inserting the new box
 * directly, the cell lists change only as MovedLists predicts, and inverting the splices restores
 * the original bytes. Refusals are checked by the kind and the text of the FormatError, with
 * nothing applied.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "insert/CubeChange.h"
#include "insert/CubeInsertion.h"
#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/CubeRecords.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"
#include "tests/insert/CellLists.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;
using Bytes = std::vector<std::uint8_t>;

TEST(PlanCubeChange, AnInsertedCubeChangedToAnotherBoxIsThatBoxInserted) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const CubeInput first = test::RandomCube(random, fixture);
        CubeInput second = test::RandomCube(random, fixture);
        second.name = first.name;
        const Bytes inserted = BuildFileWithCube(loaded, old, first);

        const CubeChange change = PlanCubeChange(ParseCollisionFile(inserted), inserted, loaded.CubeCount, second);
        const Bytes changed = ApplySplices(inserted, change.splices);
        ASSERT_EQ(changed, BuildFileWithCube(loaded, old, second)) << "seed " << seed;
        const CubeBox box = ComputeCubeBox(second);
        // The footprint reported is the list of cells under the new box alone, found in the file
        // as it was before the first insertion.
        EXPECT_EQ(change.footprint, FindFootprintCells(loaded, box.minX, box.minZ, box.maxX, box.maxZ).list());
        ASSERT_EQ(ApplySplices(changed, InvertSplices(change.splices)), inserted) << "seed " << seed;
    }
}

// What the cells of `before` list once `reference` has left every cell
// outside `footprint` and gone in front in every cell of it that lacked it.
std::vector<std::vector<std::uint32_t>> MovedLists(std::vector<std::vector<std::uint32_t>> lists,
                                                   std::uint32_t reference,
                                                   const std::vector<std::int32_t>& footprint) {
    // Index 0 is skipped because cells are numbered from 1.
    for (std::size_t k = 1; k < lists.size(); ++k) {
        auto& list = lists[k];
        const bool under = std::find(footprint.begin(), footprint.end(), static_cast<std::int32_t>(k)) !=
                           footprint.end();
        const bool listed = std::find(list.begin(), list.end(), reference) != list.end();
        // Cells that already list the reference keep it where it is; only cells that lack it get
        // it at the front.
        if (!under) std::erase(list, reference);
        else if (!listed) list.insert(list.begin(), reference);
    }
    return lists;
}

TEST(PlanCubeChange, MovesTheReferencesOfRecordsThatCellsAlreadyList) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        if (fixture.counts[layout::Index(CollisionKind::Cube)] == 0) continue;
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const auto record = static_cast<std::int32_t>(random() % static_cast<unsigned>(loaded.CubeCount));
        const CubeInput in = test::RandomCube(random, fixture);

        const CubeChange change = PlanCubeChange(loaded, old, record, in);
        const Bytes changed = ApplySplices(old, change.splices);
        // A cube reference is 0x81000000 plus the record's byte offset in the cube section, and
        // each record is 32 bytes long.
        const std::uint32_t reference = 0x81000000u + 32u * static_cast<std::uint32_t>(record);
        ASSERT_EQ(test::CellLists(changed), MovedLists(test::CellLists(old), reference, change.footprint))
            << "seed " << seed;
        const CollisionFile after = ParseCollisionFile(changed);
        const CubeRecordBox box = ReadCubeRecords(after, changed, record, 1)[0];
        const CubeBox want = ComputeCubeBox(in);
        EXPECT_EQ(box,
                  (CubeRecordBox{record, false, want.minX, want.minY, want.minZ, want.maxX, want.maxY, want.maxZ}));
        // Byte 3 of a cube record holds its material code.
        EXPECT_EQ(changed[static_cast<std::size_t>(after.SectionStart(CollisionKind::Cube) + 32 * record + 3)],
                  in.material);
        // Random files may be damaged on purpose, so a passing check after the change is required
        // only when the old file already passed.
        if (CheckCollisionFile(old).ok()) {
            ASSERT_TRUE(CheckCollisionFile(changed).ok()) << "seed " << seed;
        }
        ASSERT_EQ(ApplySplices(changed, InvertSplices(change.splices)), old) << "seed " << seed;
    }
}

CubeInput InCellOne() {
    CubeInput in;
    in.x = 5, in.y = 1, in.z = 5, in.l = 4, in.h = 2, in.b = 4;
    in.material = 3;
    return in;
}

TEST(PlanCubeChange, RefusesWhatItCannotWriteAndProducesNothing) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts[layout::Index(CollisionKind::Cube)] = 2;
    // Every reference names record 1 (offset 32), so cell 1 is full of cube 1.
    fixture.cells = {std::vector<std::uint32_t>(layout::kMaxCellReferences, 0x81000020u)}; // a full cell 1
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    Bytes blank = old;
    const auto record0 = blank.begin() + loaded.SectionStart(CollisionKind::Cube);
    // Zeroes the 24 bytes after the first eight of record 0, which hold its box, leaving a blank
    // record.
    std::fill(record0 + 8, record0 + 32, 0);

    CubeInput tooFar = InCellOne();
    // maxX = 3e38 + 1e38 / 2 = 3.5e38, which is above the largest float, so CubeMaxX is the value
    // named as out of range.
    tooFar.x = 3e38;
    tooFar.l = 1e38;
    CubeInput badMaterial = InCellOne();
    badMaterial.material = 46;
    struct Case {
        const char* why;
        const Bytes& bytes;
        std::int32_t record;
        CubeInput in;
        ErrorKind kind;
        const char* says;
    };
    const Case cases[] = {
        {"a record past the last", old, 2, InCellOne(), ErrorKind::InputRefused, "numbered 0 ... 1"},
        {"a blank record", blank, 0, InCellOne(), ErrorKind::InputRefused, "blank"},
        {"a box beyond a float", old, 0, tooFar, ErrorKind::FloatRange, "CubeMaxX"},
        {"material 46", old, 0, badMaterial, ErrorKind::InputRefused, "material code 46"},
        {"a full footprint cell", old, 0, InCellOne(), ErrorKind::InputRefused, "already holds 5000"},
    };
    for (const Case& c : cases) {
        try {
            PlanCubeChange(loaded, c.bytes, c.record, c.in);
            ADD_FAILURE() << c.why << " was not refused";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.why << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
        }
    }
    // Cube 1 is listed in the full cell already: it stays there, and cube 0 may go where there is room.
    EXPECT_TRUE(PlanCubeChange(loaded, old, 1, InCellOne()).entered.empty());
    CubeInput inCellTwo = InCellOne();
    inCellTwo.x = 15;
    // Cube 0 moves into cell 2, which has room, so cell 2 is the only cell it enters.
    EXPECT_EQ(PlanCubeChange(loaded, old, 0, inCellTwo).entered, (std::vector<std::int32_t>{2}));
}

TEST(PlanCubeChange, ARecordBeyondTheReachOfAReferenceMayOnlyLieOutsideTheGrid) {
    test::FileSpec fixture = test::WorkedExample();
    // Record 1 << 19 starts at byte 32 × 2^19 = 2^24 of the cube section. No reference can name
    // it, so it may change only to a box that lies under no cell.
    fixture.counts[layout::Index(CollisionKind::Cube)] = (1 << 19) + 1;
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    EXPECT_THROW(PlanCubeChange(loaded, old, 1 << 19, InCellOne()), FormatError);
    CubeInput outside = InCellOne();
    outside.z = 30;
    const CubeChange change = PlanCubeChange(loaded, old, 1 << 19, outside);
    ASSERT_EQ(change.splices.size(), 1u);
    // With no cell to update, the only splice rewrites the record in place, at 2^24 bytes into the
    // cube section.
    EXPECT_EQ(change.splices[0].offset, loaded.SectionStart(CollisionKind::Cube) + (std::int64_t{1} << 24));
}

// A damaged name offset whose window reaches the last byte, in the grid: a
// change that shrinks the file would leave it unreadable, and is refused.
TEST(PlanCubeChange, RefusesToShrinkAFileUnderANameThatReachesItsEnd) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{0x81000000u}, {}, {}, {}};
    std::vector<std::uint8_t> bytes = test::BuildFile(fixture);
    // Points the first name offset 34 bytes before the end of the file.
    PutI32(bytes.data() + layout::kNameOffsetTable, static_cast<std::int32_t>(bytes.size()) - 34);
    const CollisionFile loaded = ParseCollisionFile(bytes);
    CubeInput away;
    away.x = 1000, away.z = 1000, away.l = 1, away.b = 1, away.h = 1; // under no cell: cell 1 loses the cube
    away.material = 0;
    try {
        PlanCubeChange(loaded, bytes, 0, away);
        ADD_FAILURE() << "the change was not refused";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("would run past the end"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace velkar
