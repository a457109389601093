/*
 * Checks that a planned cube removal takes a cube out of a file: applied to the bytes, its splices
 * must blank the record's box and drop every reference to the record from the cell lists, and the
 * inverted splices must give the input back. Random files are compared with a literal insertion
 * whose footprint lies in no cell; hand-built files check duplicate references, look-alike
 * references of another kind, the bytes each shrunk cell record keeps, refusals with their error
 * kind and message, and a record too far in for any reference to name.
 */
#include <gtest/gtest.h>

#include <random>

#include "insert/CubeInsertion.h"
#include "insert/CubeRemoval.h"
#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"
#include "tests/insert/CellLists.h"
#include "tests/insert/LiteralInsertion.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;
using Bytes = std::vector<std::uint8_t>;

// Reference words that the tests put in cell lists; the test comments below read them as cube 0,
// cube 1 and RotationalCube 0.
constexpr std::uint32_t kCube0 = 0x81000000u, kCube1 = 0x81000020u, kRotational0 = 0x80000000u;

// `record` is a byte offset into the file, not a record number; the 24 bytes from 8 to 32 past it
// are zeroed, which is the blank box that removal leaves.
Bytes WithBlankBox(Bytes bytes, std::size_t record) {
    std::fill(bytes.begin() + static_cast<long>(record) + 8, bytes.begin() + static_cast<long>(record) + 32, 0);
    return bytes;
}

// Each of the 1500 seeds builds a random file, inserts a random cube as the next record and plans
// its removal from the state of the new file.
TEST(PlanCubeRemoval, TakesAnInsertedCubeBackToItsNameAndABlankRecord) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const CubeInput in = test::RandomCube(random, fixture);
        const Bytes inserted = BuildFileWithCube(loaded, old, in);
        const CollisionFile now = ParseCollisionFile(inserted);

        // The inserted cube gets record number loaded.CubeCount, one past the old file's last
        // record.
        const CubeRemoval removal = PlanCubeRemoval(now, inserted, loaded.CubeCount);
        const Bytes removed = ApplySplices(inserted, removal.splices);

        // The literal reading: the same insertion with a footprint in no cell
        // (past the grid's far edge), and its box blanked.
        CubeInput nowhere = in;
        // A centre 10^6 past the far Z edge (clipMinZ + stepZ · cellsZ) puts the footprint in no
        // cell, so the literal insertion adds the name and the record but no reference.
        nowhere.z = fixture.clipMinZ + fixture.stepZ * static_cast<float>(fixture.cellsZ) + 1e6;
        // The new record's byte offset: section start plus 32 bytes for each old cube record.
        const std::size_t record = static_cast<std::size_t>(now.SectionStart(CollisionKind::Cube)) +
                                   std::size_t{32} * static_cast<std::size_t>(loaded.CubeCount);
        ASSERT_EQ(removed, WithBlankBox(test::InsertCubeLiterally(loaded, old, nowhere), record)) << "seed " << seed;
        const CubeBox box = ComputeCubeBox(in);
        // The cells the removal edits must be exactly the footprint cells of the inserted box, in
        // the same order.
        EXPECT_EQ(removal.cells, FindFootprintCells(loaded, box.minX, box.minZ, box.maxX, box.maxZ).list())
            << "seed " << seed;
        // Inverting the splices and applying them to the result must give the inserted bytes back,
        // byte for byte.
        ASSERT_EQ(ApplySplices(removed, InvertSplices(removal.splices)), inserted) << "seed " << seed;
        // Only files that pass the check before the insertion must still pass it after the
        // removal.
        if (CheckCollisionFile(old).ok()) {
            ASSERT_TRUE(CheckCollisionFile(removed).ok()) << "seed " << seed;
        }
    }
}

// Cell k's record as the builder lays it out, with `tail` after the references.
Bytes Cell(const std::vector<std::uint32_t>& refs, const Bytes& tail) {
    // A 16-byte header: the reference count as an int32 at 0, then 12 filler bytes 0xD0 ... 0xDB,
    // which must match what the builder writes.
    Bytes out(16);
    PutI32(out.data(), static_cast<std::int32_t>(refs.size()));
    for (int b = 0; b < 12; ++b) out[static_cast<std::size_t>(4 + b)] = static_cast<std::uint8_t>(0xD0 + b);
    for (std::uint32_t ref : refs) {
        out.resize(out.size() + 4);
        PutU32(out.data() + out.size() - 4, ref);
    }
    // `tail` holds the bytes kept after the references, so the expected record size comes from the
    // test's own numbers.
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Cube 0 is removed. The reference to RotationalCube 0 stays, although it points at the same
// record offset, so the kind must be compared along with the offset.
TEST(PlanCubeRemoval, TakesEveryCopyOutAndLeavesLookAlikesOfOtherKinds) {
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts[layout::Index(CollisionKind::Cube)] = 2;
    fixture.counts[layout::Index(CollisionKind::RotationalCube)] = 1;
    // A hostile cell lists cube 0 twice; cube 0 and RotationalCube 0 share record offset 0.
    fixture.cells = {{kCube0, kCube1, kCube0}, {kCube1}, {kRotational0, kCube0}, {kCube0}};
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    ASSERT_TRUE(CheckCollisionFile(old).ok());

    const CubeRemoval removal = PlanCubeRemoval(loaded, old, 0);
    // Cells 1, 3 and 4 list cube 0. Cell 2 lists only cube 1, so it is not edited.
    EXPECT_EQ(removal.cells, (std::vector<std::int32_t>{1, 3, 4}));
    const Bytes removed = ApplySplices(old, removal.splices);

    // Built by hand: each record keeps the first bytes after its references
    // that its smaller size holds; what it no longer holds goes.
    Bytes expected(old.begin(), old.begin() + loaded.GridStart);
    // Removal also blanks cube record 0, the first record of the Cube section.
    expected = WithBlankBox(expected, static_cast<std::size_t>(loaded.SectionStart(CollisionKind::Cube)));
    const auto append = [&](const Bytes& cell) { expected.insert(expected.end(), cell.begin(), cell.end()); };
    append(Cell({kCube1}, {0xE0, 0xE1, 0xE2, 0x6C}));       // 32 bytes became 24
    append(Cell({kCube1}, {0xE0, 0x6C, 0x6C, 0x6C}));       // untouched
    append(Cell({kRotational0}, {0xE0, 0xE1, 0x6C, 0x6C})); // 28 became 24
    append(Cell({}, {}));                                   // 24 became 16
    ASSERT_EQ(removed, expected);

    EXPECT_TRUE(CheckCollisionFile(removed).ok());
    EXPECT_EQ(ApplySplices(removed, InvertSplices(removal.splices)), old);
    // Removing cube 1 from the unchanged file edits only cells 1 and 2, the cells that list
    // kCube1.
    EXPECT_TRUE(PlanCubeRemoval(loaded, old, 1).cells == (std::vector<std::int32_t>{1, 2}));
}

TEST(PlanCubeRemoval, RefusesWhatIsNotALiveCubeRecordOfTheFile) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts[layout::Index(CollisionKind::Cube)] = 2;
    fixture.cells = {{kCube0, kCube1}};
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    const Bytes blank = WithBlankBox(old, static_cast<std::size_t>(loaded.SectionStart(CollisionKind::Cube)) + 32);
    // One byte short, so the bytes no longer match the loaded state.
    const Bytes shorter(old.begin(), old.end() - 1);
    Bytes otherCell = old;
    // Overwrites an int32 at cell 1's indexed offset, so the bytes there disagree with the state's
    // tables about cell 1.
    PutI32(otherCell.data() + loaded.CellIndex[0], 1);
    // A damaged name offset whose window reaches the last byte, in the grid:
    // a removal that shrinks the file would leave it unreadable.
    Bytes nameAtEnd = old;
    // Removing cube 0 shrinks cell 1's record, so this name window, which ends at the last byte,
    // would end past the new end.
    PutI32(nameAtEnd.data() + layout::kNameOffsetTable, static_cast<std::int32_t>(old.size()) - 34);
    const CollisionFile nameAtEndLoaded = ParseCollisionFile(nameAtEnd);

    struct Case {
        const char* why;
        const CollisionFile& file;
        const Bytes& bytes;
        std::int32_t record;
        ErrorKind kind;
        const char* says;
    };
    test::FileSpec noCubeSpec = test::WorkedExample();
    noCubeSpec.counts[layout::Index(CollisionKind::Cube)] = 0;
    const Bytes noCubeBytes = test::BuildFile(noCubeSpec);
    const CollisionFile noCubes = ParseCollisionFile(noCubeBytes);
    // A summary parse keeps no cell tables, so the plan has no grid to edit and must refuse.
    const CollisionFile summary = ParseCollisionFile(old, ParseDepth::Summary);
    const Case cases[] = {
        {"a negative number", loaded, old, -1, ErrorKind::InputRefused, "numbered 0 ... 1"},
        {"one past the last", loaded, old, 2, ErrorKind::InputRefused, "numbered 0 ... 1"},
        {"a blank record", loaded, blank, 1, ErrorKind::InputRefused, "blank"},
        {"the bytes of a shorter file", loaded, shorter, 0, ErrorKind::Damaged, "does not match"},
        {"a cell that moved", loaded, otherCell, 0, ErrorKind::Damaged, "cell 1 does not lie"},
        {"a state without cell tables", summary, old, 0, ErrorKind::Damaged, "cell grid"},
        {"a file without cubes", noCubes, noCubeBytes, 0, ErrorKind::InputRefused, "holds no Cube records"},
        {"a name reaching the end", nameAtEndLoaded, nameAtEnd, 0, ErrorKind::Damaged, "would run past the end"},
    };
    // A case passes only if it throws a FormatError of the expected kind whose message contains
    // the expected words.
    for (const Case& c : cases) {
        try {
            PlanCubeRemoval(c.file, c.bytes, c.record);
            ADD_FAILURE() << c.why << " was not refused";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.why << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
        }
    }
}

// Of several names whose windows would run past the end of the shrunk file,
// the refusal names the first in the table, though a later one reaches further.
TEST(PlanCubeRemoval, NamesTheFirstNameThatWouldRunPastTheEnd) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"abc", "def", "ghi"};
    fixture.cells = {{kCube0}}; // removing the cube shrinks cell 1's record by 8 bytes
    Bytes bytes = test::BuildFile(fixture);
    const auto size = static_cast<std::int32_t>(bytes.size());
    // The second name's window ends 2 bytes before the end. The 8-byte shrink pushes it past the
    // end, and the shrunk size size − 8 appears in the message.
    PutI32(bytes.data() + layout::kNameOffsetTable + 4, size - 36); // its window ends 2 bytes before the end
    PutI32(bytes.data() + layout::kNameOffsetTable + 8, size - 34); // and this one's at the end
    const CollisionFile loaded = ParseCollisionFile(bytes);
    try {
        PlanCubeRemoval(loaded, bytes, 0);
        ADD_FAILURE() << "the removal was not refused";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Damaged);
        EXPECT_EQ(std::string(e.what()), "object 1's name at offset " + std::to_string(size - 32) +
                                             " would run past the end of the edited file (" + std::to_string(size - 8) +
                                             " bytes); nothing was written");
        // The error points at the offending entry of the name offset table, entry 1 at
        // kNameOffsetTable + 4, not at the name bytes.
        EXPECT_EQ(e.offset(), layout::kNameOffsetTable + 4);
    }
}

TEST(PlanCubeRemoval, ARecordBeyondTheReachOfAReferenceIsOnlyBlanked) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts[layout::Index(CollisionKind::Cube)] = (1 << 19) + 1; // record 2^19 lies 2^24 bytes in
    fixture.cells = {{kCube0}};                                         // names record 0, not 2^19
    const Bytes old = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    // No reference can name this record, so the plan edits no cell. Its single splice only blanks
    // the box, and cell 1 still lists kCube0.
    const CubeRemoval removal = PlanCubeRemoval(loaded, old, 1 << 19);
    EXPECT_TRUE(removal.cells.empty());
    ASSERT_EQ(removal.splices.size(), 1u);
    EXPECT_EQ(test::CellLists(ApplySplices(old, removal.splices))[1], (std::vector<std::uint32_t>{kCube0}));
}

} // namespace
} // namespace velkar
