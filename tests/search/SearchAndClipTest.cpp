#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "base/IndexError.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "search/ClipEditor.h"
#include "search/CollisionSearch.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

std::uint32_t Ref(std::uint8_t code, std::uint32_t offset) { return layout::EncodeReference(offset, code); }

// A 2 x 2 grid with two records of every kind; cell 1 names one record of each kind.
test::FileSpec EveryKindSpec() {
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts = {2, 2, 2, 2, 2, 2};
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

Loaded Open(const test::FileSpec& fixture) {
    std::string path = test::WriteTempFile(test::BuildFile(fixture));
    return {path, LoadCollisionFile(path)};
}

const ResultList& List(const SearchResult& r, CollisionKind k) { return r.Lists[layout::Index(k)]; }

TEST(FindCollisions, ListsEachKindInCellOrderAndSkipsUnknownCodes) {
    Loaded l = Open(EveryKindSpec());
    const auto before = test::ReadFile(l.path);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 5); // cell 2: 0x00, 0x83, 0x00, 0x85
    ASSERT_EQ(r.Cell, 2);
    EXPECT_EQ(r.Skipped, 1);
    const auto& mesh = List(r, CollisionKind::Mesh4ds).Entries;
    ASSERT_EQ(mesh.size(), 2u);
    EXPECT_EQ(mesh[0].RecordOffset, 0u);
    EXPECT_EQ(mesh[1].RecordOffset, 32u);
    EXPECT_EQ(mesh[1].FileOffset, l.file.SectionStart(CollisionKind::Mesh4ds) + 32);
    ASSERT_EQ(List(r, CollisionKind::Plane).Entries.size(), 1u);
    EXPECT_TRUE(List(r, CollisionKind::Cube).Entries.empty());
    // The backup is the record's bytes as they stand in the file.
    const auto& e = mesh[1];
    EXPECT_TRUE(std::equal(e.Backup.begin(), e.Backup.end(), before.begin() + e.FileOffset));
    EXPECT_EQ(test::ReadFile(l.path), before) << "a search changed the file";
}

TEST(FindCollisions, PointInNoCellReadsNothing) {
    Loaded l = Open(EveryKindSpec());
    ::unlink(l.path.c_str()); // nothing may be opened for a point outside the grid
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
    fixture.cells[3] = std::vector<std::uint32_t>(1003, Ref(0x81, 32));
    Loaded l = Open(fixture);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 15);
    EXPECT_EQ(List(r, CollisionKind::Cube).Entries.size(), 1000u);
    EXPECT_EQ(List(r, CollisionKind::Cube).LeftOut, 3);
    EXPECT_EQ(r.LeftOut(), 3);
}

TEST(FindCollisions, RecordsPastTheEndOfTheFileAreNotListed) {
    test::FileSpec fixture = EveryKindSpec();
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
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_THROW(FindCollisionsAtPoint(l.file, 5, 5), FileError);
}

class DeleteClipPerKind : public testing::TestWithParam<CollisionKind> {};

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
    EXPECT_EQ(test::ReadFile(l.path), changed);
}

TEST(DeleteClip, OwnWritesDoNotTripTheChangeCheck) {
    Loaded l = Open(EveryKindSpec());
    SearchResult r = FindCollisionsAtPoint(l.file, 5, 5);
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
    EXPECT_THROW(DeleteClip(l.file, List(r, CollisionKind::Cube), 1), IndexError);
    EXPECT_EQ(test::ReadFile(l.path), before);
}

// Two spheres make a 48-byte section; a record at 40 reaches 16 bytes into
// what follows it (the bytes before the grid and the first cell's count).
TEST(DeleteClip, ARecordReachingPastItsSectionIsListedButNeitherBlankedNorRestored) {
    test::FileSpec fixture = EveryKindSpec();
    fixture.cells[3] = {Ref(0x82, 40), Ref(0x82, 24)};
    Loaded l = Open(fixture);
    const auto before = test::ReadFile(l.path);
    SearchResult r = FindCollisionsAtPoint(l.file, 15, 15);
    const ResultList& spheres = List(r, CollisionKind::Sphere);
    ASSERT_EQ(spheres.Entries.size(), 2u);
    EXPECT_FALSE(spheres.Entries[0].InsideSection);
    EXPECT_TRUE(spheres.Entries[1].InsideSection);
    for (auto write : {DeleteClip, RestoreClip}) {
        try {
            write(l.file, spheres, 0, SystemFileSystem());
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("does not lie inside"), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::ReadFile(l.path), before);
    }
    EXPECT_NO_THROW(DeleteClip(l.file, spheres, 1));
    EXPECT_NO_THROW(LoadCollisionFile(l.path));
}

} // namespace
} // namespace velkar
