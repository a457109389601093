/*
 * Tests FindCollisionsAtPoint, DeleteClip and RestoreClip on files built for each test and written
 * to a temp path. The tests check the listing: per-kind listing in cell order, unknown codes
 * skipped, entries counted past capacity, and records past the end left out. They check the
 * refusals: files changed on disk, and cell records that are not where the parse placed them. They
 * also check that blanking zeroes exactly the kind's cleared ranges and that restoring from the
 * first search's backups brings the file back byte for byte.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "base/IndexError.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "search/ClipEditor.h"
#include "search/CollisionSearch.h"
#include "storage/FileStamp.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// Takes the code first, the reverse of EncodeReference's argument order.
std::uint32_t Ref(std::uint8_t code, std::uint32_t offset) { return layout::EncodeReference(offset, code); }

// A 2 x 2 grid with two records of every kind; cell 1 names one record of each kind.
test::FileSpec EveryKindSpec() {
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts = {2, 2, 2, 2, 2, 2};
    // In the searches below, 0x00 lists as Mesh4ds, 0x81 as Cube, 0x82 as Sphere, 0x83 as Plane
    // and 0x84 as Cylinder. 0x85 in cell 2 is the code that gets skipped. Cell 3 names cylinder 20
    // twice, and cell 4 is empty.
    fixture.cells = {{Ref(0x00, 32), Ref(0x80, 184), Ref(0x81, 0), Ref(0x82, 24), Ref(0x83, 160), Ref(0x84, 20)},
                     {Ref(0x00, 0), Ref(0x83, 0), Ref(0x00, 32), Ref(0x85, 0)},
                     {Ref(0x84, 20), Ref(0x84, 20)},
                     {}};
    return fixture;
}

struct Loaded {
    std::string path;
    CollisionFile file;
};

// The path is kept so tests can read the bytes back and compare them.
Loaded Open(const test::FileSpec& fixture) {
    std::string path = test::WriteTempFile(test::BuildFile(fixture));
    return {path, LoadCollisionFile(path)};
}

const ResultList& List(const SearchResult& r, CollisionKind k) { return r.Lists[layout::Index(k)]; }

TEST(FindCollisions, ListsEachKindInCellOrderAndSkipsUnknownCodes) {
    Loaded l = Open(EveryKindSpec());
    const auto before = test::ReadFile(l.path);
    // Cell 2 lists mesh 0, plane 0, mesh 32 and one unknown code. The two meshes must appear in
    // that cell order.
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 5); // cell 2: 0x00, 0x83, 0x00, 0x85
    ASSERT_EQ(r.Cell, 2);
    EXPECT_EQ(r.Skipped, 1);
    const auto& mesh = List(r, CollisionKind::Mesh4ds).Entries;
    ASSERT_EQ(mesh.size(), 2u);
    EXPECT_EQ(mesh[0].RecordOffset, 0u);
    EXPECT_EQ(mesh[1].RecordOffset, 32u);
    // An entry's file offset is its section start plus its record offset.
    EXPECT_EQ(mesh[1].FileOffset, l.file.SectionStart(CollisionKind::Mesh4ds) + 32);
    ASSERT_EQ(List(r, CollisionKind::Plane).Entries.size(), 1u);
    EXPECT_TRUE(List(r, CollisionKind::Cube).Entries.empty());
    // The backup is the record's bytes as they stand in the file.
    const auto& e = mesh[1];
    // Shows the backup matches the bytes on disk at the entry's file offset.
    EXPECT_TRUE(std::equal(e.Backup.begin(), e.Backup.end(), before.begin() + e.FileOffset));
    EXPECT_EQ(test::ReadFile(l.path), before) << "a search changed the file";
}

TEST(FindCollisions, PointInNoCellReadsNothing) {
    Loaded l = Open(EveryKindSpec());
    ::unlink(l.path.c_str()); // nothing may be opened for a point outside the grid
    // x = 20 is the upper bound of a two-column grid, which lies outside it.
    SearchResult r = FindCollisionsAtPoint(l.file, 20, 0);
    EXPECT_EQ(r.Cell, std::nullopt);
    for (const auto& list : r.Lists) EXPECT_TRUE(list.Entries.empty());
}

TEST(FindCollisions, TwoReferencesToOneRecordGiveTwoEntries) {
    Loaded l = Open(EveryKindSpec());
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 15); // cell 3
    const auto& cyl = List(r, CollisionKind::Cylinder).Entries;
    ASSERT_EQ(cyl.size(), 2u);
    EXPECT_EQ(cyl[0].RecordOffset, cyl[1].RecordOffset);
}

TEST(FindCollisions, EntriesBeyondCapacityAreCountedNotListed) {
    test::FileSpec fixture = EveryKindSpec();
    // Cell 4 gets 1003 references to cube 32. The listing keeps 1000 of them and counts the other
    // 3 as left out.
    fixture.cells[3] = std::vector<std::uint32_t>(1003, Ref(0x81, 32));
    Loaded l = Open(fixture);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 15);
    EXPECT_EQ(List(r, CollisionKind::Cube).Entries.size(), 1000u);
    EXPECT_EQ(List(r, CollisionKind::Cube).LeftOut, 3);
    EXPECT_EQ(r.LeftOut(), 3);
}

TEST(FindCollisions, RecordsPastTheEndOfTheFileAreNotListed) {
    test::FileSpec fixture = EveryKindSpec();
    // 0xFFFFF0 lies past the file's end and is counted in PastEnd. The sphere at offset 0 is still
    // listed.
    fixture.cells[3] = {Ref(0x82, 0xFFFFF0), Ref(0x82, 0)};
    Loaded l = Open(fixture);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 15);
    EXPECT_EQ(r.PastEnd, 1);
    EXPECT_EQ(List(r, CollisionKind::Sphere).Entries.size(), 1u);
}

TEST(FindCollisions, AFileChangedOnDiskIsNotSearched) {
    Loaded l = Open(EveryKindSpec());
    auto bytes = test::ReadFile(l.path);
    bytes.push_back(0);
    int fd = ::open(l.path.c_str(), O_WRONLY | O_APPEND);
    // Appending a byte changes the file's size. The search then refuses with a FileError.
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_THROW(FindCollisionsAtPoint(l.file, 5, 5), FileError);
}

// A 20 x 20 grid: two stretches of the cell index, the second ending where
// the grid ends, before bytes that follow it. Cell k lists k % 3 references
// to Cube record k % 2.
test::FileSpec TwoStretchSpec() {
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts = {0, 0, 2, 0, 0, 0};
    fixture.clipMaxX = fixture.clipMaxZ = 200;
    fixture.cellsX = fixture.cellsZ = 20;
    // Builds cell k's reference list with k % 3 copies. For example, cell 4 gets one reference to
    // cube 0, and cell 5 gets two references to cube 32.
    for (std::uint32_t k = 1; k <= 400; ++k) fixture.cells.emplace_back(k % 3, Ref(0x81, 32 * (k % 2)));
    // Bytes after the grid, so the grid ends before the file does.
    fixture.trailing = {1, 2, 3, 4};
    return fixture;
}

// Cell k of TwoStretchSpec: a point in it and where its record lies.
float CellX(std::int32_t k) { return 10.0f * static_cast<float>((k - 1) % 20) + 5; }
// Column (k - 1) % 20 and row (k - 1) / 20, with 5 added to reach the middle of the cell. For k =
// 257 that is column 16 and row 12, giving the point (165, 125).
float CellZ(std::int32_t k) { return 10.0f * static_cast<float>((k - 1) / 20) + 5; }
// Walks from the grid's start, adding each earlier cell's record size, which comes from that
// cell's count read from the file as it is now.
std::int64_t RecordOf(const Loaded& l, std::int32_t k) {
    const auto bytes = test::ReadFile(l.path);
    std::int64_t at = l.file.GridStart;
    for (std::int32_t c = 1; c < k; ++c) at += layout::CellRecordSize(test::I32At(bytes, static_cast<std::size_t>(at)));
    return at;
}

TEST(FindCollisions, FindsTheCellsAtBothEndsOfEveryStretch) {
    Loaded l = Open(TwoStretchSpec());
    ASSERT_EQ(l.file.CellIndex.size(), 2u);
    // Shows the trailing bytes follow the grid, so the last stretch does not end at the file's
    // end.
    ASSERT_LT(l.file.GridEnd, l.file.FileSize);
    // Cells near the start and end of the grid and in the middle, where the two stretches meet.
    for (const std::int32_t k : {1, 2, 3, 255, 256, 257, 258, 399, 400}) {
        const SearchResult r = FindCollisionsAtPoint(l.file, CellX(k), CellZ(k));
        ASSERT_EQ(r.Cell, k);
        const auto& cubes = List(r, CollisionKind::Cube).Entries;
        ASSERT_EQ(cubes.size(), static_cast<std::size_t>(k % 3)) << "cell " << k;
        for (const ResultEntry& e : cubes) EXPECT_EQ(e.RecordOffset, 32u * static_cast<std::uint32_t>(k % 2));
    }
}

// Bytes changed in a way the file's stamp does not show (as between the
// check of the stamp and the read): the walk to the cell stays inside the
// stretch it read and refuses a record that is not where the parse had it.
TEST(FindCollisions, RefusesACellGridChangedInsideTheStretchItWalks) {
    struct Case {
        const char* why;
        std::int32_t changed; // the cell whose count changes
        std::uint32_t count;
        std::int32_t asked;
        std::int32_t refused; // the cell the refusal names
        // For example, count 1200 in cell 1 moves the walk to cell 1's record plus the size of a
        // 1200-entry record. The refusal names cell 2 at that offset.
        std::int64_t extra;   // bytes past the record of `changed` that the refusal names
    };
    const Case cases[] = {
        {"a negative count on the way", 1, 0xFFFFFFFFu, 3, 1, 0},
        {"a count too large for a record size", 2, 0x7FFFFFFFu, 3, 2, 0},
        {"a count leading the walk into the next stretch", 1, 1200, 3, 2, layout::CellRecordSize(1200)},
        {"a count that is not the one the parse kept", 3, 1, 3, 3, 0},
        {"a negative count in the last stretch", 257, 0xFFFFFFFFu, 258, 257, 0},
        {"a count leading past the end of the last stretch", 399, 1000, 400, 400, layout::CellRecordSize(1000)},
    };
    for (const Case& c : cases) {
        Loaded l = Open(TwoStretchSpec());
        auto bytes = test::ReadFile(l.path);
        const std::int64_t at = RecordOf(l, c.changed);
        // Overwrites the first four bytes of the cell's record, which hold its count.
        PutU32(bytes.data() + at, c.count);
        std::ofstream(l.path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Refreshes the stamp so the change passes the stamp check. Only the walk itself can then
        // catch it.
        l.file.Stamp = CurrentStamp(l.path);
        try {
            // Any exception other than FormatError propagates and fails the test.
            FindCollisionsAtPoint(l.file, CellX(c.asked), CellZ(c.asked));
            ADD_FAILURE() << c.why << " was not refused";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Damaged) << c.why;
            EXPECT_EQ(std::string(e.what()),
                      "cell " + std::to_string(c.refused) + " does not lie where the file that was opened had it")
                << c.why;
            EXPECT_EQ(e.offset(), at + c.extra) << c.why;
        }
    }
}

class DeleteClipPerKind : public testing::TestWithParam<CollisionKind> {};

// R is the record's file offset. The cleared ranges are inclusive and measured from R. Every byte
// inside them must be 0, every other byte must be unchanged, and the file size must stay the same.
TEST_P(DeleteClipPerKind, BlanksExactlyTheClearedRangeAndUndoRestoresTheFile) {
    Loaded l = Open(EveryKindSpec());
    const auto before = test::ReadFile(l.path);
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 5); // cell 1: one record of each kind
    const ResultList& list = List(r, GetParam());
    ASSERT_EQ(list.Entries.size(), 1u);
    const std::int64_t R = list.Entries[0].FileOffset;
    const layout::KindInfo& info = layout::Info(GetParam());

    DeleteClip(l.file, list, 0);
    const auto after = test::ReadFile(l.path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at = 0; at < after.size(); ++at) {
        bool cleared = false;
        for (int s = 0; s < info.clearedCount; ++s)
            cleared |= static_cast<std::int64_t>(at) >= R + info.cleared[s].first &&
                       static_cast<std::int64_t>(at) <= R + info.cleared[s].last;
        ASSERT_EQ(after[at], cleared ? 0 : before[at]) << "byte " << at;
    }

    // A search now copies the blanked record.
    SearchResult again = FindCollisionsAtPoint(l.file, 5, 5);
    EXPECT_TRUE(std::equal(List(again, GetParam()).Entries[0].Backup.begin(),
                           List(again, GetParam()).Entries[0].Backup.end(), after.begin() + R));

    RestoreClip(l.file, list, 0);
    EXPECT_EQ(test::ReadFile(l.path), before);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DeleteClipPerKind,
                         testing::Values(CollisionKind::Mesh4ds, CollisionKind::RotationalCube, CollisionKind::Cube,
                                         CollisionKind::Sphere, CollisionKind::Plane, CollisionKind::Cylinder),
                         [](const auto& p) { return std::string(layout::Info(p.param).name); });

TEST(DeleteClip, RefusesAFileChangedByAnotherProgramAndWritesNothing) {
    Loaded l = Open(EveryKindSpec());
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 5);
    auto changed = test::ReadFile(l.path);
    // The size stays the same, so only the content and the modification time differ.
    changed[0] ^= 0xFF;
    {
        int fd = ::open(l.path.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, changed.data(), 1, 0), 1);
        ::close(fd);
    }
    // Same size, so make sure the modification time moved too.
    struct timespec times[2] = {{0, UTIME_NOW}, {1, 0}};
    ::utimensat(AT_FDCWD, l.path.c_str(), times, 0);
    EXPECT_THROW(DeleteClip(l.file, List(r, CollisionKind::Cube), 0), FileError);
    // Nothing was written, so the file still holds the other program's change.
    EXPECT_EQ(test::ReadFile(l.path), changed);
}

TEST(DeleteClip, OwnWritesDoNotTripTheChangeCheck) {
    Loaded l = Open(EveryKindSpec());
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 5);
    // Three rounds of delete and restore. The search afterwards must succeed on the same l.file,
    // so l.file ends up carrying a stamp that matches its own writes.
    for (int round = 0; round < 3; ++round) {
        DeleteClip(l.file, List(r, CollisionKind::Plane), 0);
        RestoreClip(l.file, List(r, CollisionKind::Plane), 0);
    }
    EXPECT_NO_THROW(FindCollisionsAtPoint(l.file, 5, 5));
}

TEST(DeleteClip, AnEntryOutsideTheListIsRefused) {
    Loaded l = Open(EveryKindSpec());
    const auto before = test::ReadFile(l.path);
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 5);
    // Cell 1 lists a single cube, so index 1 lies outside the list.
    EXPECT_THROW(DeleteClip(l.file, List(r, CollisionKind::Cube), 1), IndexError);
    EXPECT_EQ(test::ReadFile(l.path), before);
}

// Two spheres make a 48-byte section; a record at 40 reaches 16 bytes into
// what follows it (the bytes before the grid and the first cell's count).
TEST(DeleteClip, ARecordReachingPastItsSectionIsListedButNeitherBlankedNorRestored) {
    test::FileSpec fixture = EveryKindSpec();
    // The sphere at 24 ends at 24 + 24 = 48, exactly where the section ends, so it counts as
    // inside.
    fixture.cells[3] = {Ref(0x82, 40), Ref(0x82, 24)};
    Loaded l = Open(fixture);
    const auto before = test::ReadFile(l.path);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 15);
    const ResultList& spheres = List(r, CollisionKind::Sphere);
    ASSERT_EQ(spheres.Entries.size(), 2u);
    EXPECT_FALSE(spheres.Entries[0].InsideSection);
    EXPECT_TRUE(spheres.Entries[1].InsideSection);
    // Both functions are called through one pointer type. Default arguments are not part of a
    // function's type, so the file system is passed explicitly.
    for (auto write : {DeleteClip, RestoreClip}) {
        try {
            write(l.file, spheres, 0, SystemFileSystem());
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("does not lie inside"), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::ReadFile(l.path), before);
    }
    // The record inside its section can still be blanked, and the file loads afterwards.
    EXPECT_NO_THROW(DeleteClip(l.file, spheres, 1));
    EXPECT_NO_THROW(LoadCollisionFile(l.path));
}

} // namespace
} // namespace velkar
