/*
 * Checks EditSession beyond cube edits: how it picks a code page, opens and reloads, and keeps or
 * drops its last search. It covers blanking and restoring records through the journal, the search
 * copy or given bytes, and how the journal follows reloads. It also checks that a failed write or
 * an outside change leaves file, journal and stamp untouched, and how the size limit and inserted
 * cubes are written and reported. Each test works on a fresh temporary copy of a built fixture,
 * made through Opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "session/EditSession.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"
#include "text/TextError.h"

namespace velkar {
namespace {

using layout::CollisionKind;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kCube = CollisionKind::Cube;

// A session on a fresh copy of `fixture`'s file.
struct Opened {
    // Members are initialised in declaration order, so the bytes are built before they are written
    // and the path exists before the session opens it.
    explicit Opened(const test::FileSpec& fixture, FileSystem& fs = SystemFileSystem())
        : bytes(test::BuildFile(fixture)), path(test::WriteTempFile(bytes)), session(fs) {
        session.open(path);
    }
    Bytes bytes;
    std::string path;
    EditSession session;
};

// A 4 x 2 x 4 box at (x, 1, z) with material 3; by default it sits at (5, 5), the point the tests
// search.
CubeInput Shape(double x = 5, double z = 5) {
    CubeInput in;
    in.x = x, in.y = 1, in.z = z, in.l = 4, in.h = 2, in.b = 4;
    in.material = 3;
    return in;
}

// Reads the whole file and cuts out one record: the kind's section start plus `recordOffset`, for
// that kind's record size. For example, offset 0 gives the first record of the section as it is on
// disk now.
std::vector<std::uint8_t> RecordOnDisk(const std::string& path, const CollisionFile& f, CollisionKind kind,
                                       std::uint32_t recordOffset) {
    const Bytes all = test::ReadFile(path);
    const auto at = static_cast<std::size_t>(f.SectionStart(kind)) + recordOffset;
    return {all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + layout::Info(kind).recordSize)};
}

TEST(EditSession, OpensWithTheRequestedOrChosenCodePage) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"\xcf\xf0\xe8\xe2\xe5\xf2"}; // "Привет" in windows-1251
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    EditSession session;
    EXPECT_FALSE(session.isOpen());
    const OpenedFile first = session.open(path);
    // A first open has no earlier state, and its journal starts over.
    EXPECT_EQ(first.previous, nullptr);
    EXPECT_TRUE(first.journal.startedOver);
    EXPECT_EQ(session.codePage().page, "windows-1251");
    // With no page asked for, the page is chosen from the names, and the source says so.
    EXPECT_EQ(session.codePage().source, CodePageSource::CyrillicNames);
    EXPECT_EQ(session.chooseCodePage("windows-1252").page, "windows-1252");
    // A reload reads the file again in the page asked for last.
    const OpenedFile again = session.reload();
    ASSERT_NE(again.previous, nullptr);
    EXPECT_FALSE(again.journal.startedOver);
    EXPECT_EQ(session.codePage().page, "windows-1252");
    EXPECT_EQ(session.codePage().source, CodePageSource::Requested);
}

TEST(EditSession, ARefusedOpenLeavesTheOpenFileCurrent) {
    Opened o(test::WorkedExample());
    const CollisionFile* before = o.session.file();
    o.session.find(5, 5);
    const std::string junk = test::WriteTempFile({1, 2, 3});
    // Bytes that are no collision file raise FormatError, and a missing path raises FileError;
    // neither open may replace the current file, path or search.
    EXPECT_THROW(o.session.open(junk), FormatError);
    EXPECT_THROW(o.session.open(o.path + ".missing"), FileError);
    EXPECT_EQ(o.session.file(), before);
    EXPECT_EQ(o.session.path(), o.path);
    EXPECT_EQ(o.session.lastSearchCell(), 1);
}

TEST(EditSession, KeepsTheLastSearchUntilAReset) {
    Opened o(test::EveryKindInCellOne());
    // lastSearchCell is empty until a search is made.
    EXPECT_FALSE(o.session.lastSearchCell());
    const SearchResult& found = o.session.find(5, 5);
    EXPECT_EQ(found.Cell, 1);
    EXPECT_EQ(o.session.searchPoint()->x, 5);
    EXPECT_EQ(o.session.searchResult().Lists[layout::Index(kCube)].Entries.size(), 1u);
    // Past the grid a search still ran, at no cell.
    o.session.find(25, 5);
    EXPECT_TRUE(o.session.searched());
    EXPECT_FALSE(o.session.lastSearchCell());
    o.session.find(5, 5);
    o.session.resetSearch();
    EXPECT_FALSE(o.session.searched());
    // After a reset, searchResult is still readable and has empty lists.
    EXPECT_TRUE(o.session.searchResult().Lists[layout::Index(kCube)].Entries.empty());
    // Every new state of the file resets it, too.
    o.session.find(5, 5);
    o.session.reload();
    EXPECT_FALSE(o.session.searched());
}

TEST(EditSession, AFailedSearchLeavesNoResultBehind) {
    Opened o(test::EveryKindInCellOne());
    o.session.find(5, 5);
    // The outside change makes the next search fail, and the old result must not survive as if it
    // were current.
    test::ChangeBehindOurBack(o.path);
    EXPECT_THROW(o.session.find(5, 5), FileError);
    EXPECT_FALSE(o.session.searched());
    EXPECT_TRUE(o.session.searchResult().Lists[layout::Index(kCube)].Entries.empty());
}

TEST(EditSession, BlanksAndRestoresEveryKindThroughOneWriteRecord) {
    // Each kind gets a fresh file, so one blanking never affects the next.
    for (const auto& info : layout::kKinds) {
        SCOPED_TRACE(info.name);
        Opened o(test::EveryKindInCellOne());
        o.session.find(5, 5);
        const FileStamp opened = o.session.file()->Stamp;
        const RecordEdit blanked = o.session.blank(info.kind, 0);
        EXPECT_EQ(blanked.change, RecordChange::Blanked);
        EXPECT_EQ(blanked.entries, std::vector<std::size_t>{0});
        EXPECT_EQ(blanked.write.before, opened);
        EXPECT_EQ(blanked.write.after, o.session.file()->Stamp);
        // The write's stamps chain from the opened state to the session's new one, and a write
        // always changes the stamp.
        EXPECT_NE(blanked.write.after, opened);
        EXPECT_TRUE(IsBlanked(info.kind, RecordOnDisk(o.path, *o.session.file(), info.kind, 0)));
        // The search's copy is from before the blanking; a new search reads the blank record.
        EXPECT_FALSE(o.session.journalCanRestore(info.kind, 0));
        o.session.find(5, 5);
        // The new search lists the blank record, and the journal holds the bytes it had before.
        EXPECT_TRUE(o.session.journalCanRestore(info.kind, 0));
        EXPECT_EQ(o.session.restoreSource(info.kind, 0), RestoreSource::Journal);

        const RecordEdit restored = o.session.restoreEntry(info.kind, 0);
        EXPECT_EQ(restored.change, RecordChange::RestoredFromJournal);
        EXPECT_EQ(restored.write.before, blanked.write.after);
        // Restoring from the journal gives back the original file byte for byte, uses up the
        // journal record, and leaves the session's stamp matching the disk.
        EXPECT_EQ(test::ReadFile(o.path), o.bytes);
        EXPECT_TRUE(o.session.journal().records().empty());
        EXPECT_TRUE(o.session.unchangedOnDisk());
    }
}

TEST(EditSession, RestoresFromTheSearchCopyOnlyWhatWasNotBlankWhenListed) {
    Opened o(test::EveryKindInCellOne());
    o.session.find(5, 5);
    o.session.blank(kCube, 0);
    // A search after the blanking copies the blank record; the journal still has the bytes.
    o.session.find(5, 5);
    // The search copy here is blank, so only the journal can bring the record back.
    EXPECT_EQ(o.session.restoreSource(kCube, 0), RestoreSource::Journal);
    o.session.restoreFromJournal(kCube, 0);
    // restoreFromJournal also refreshes the listed entry's Backup to the restored bytes, so the
    // search copy becomes the source.
    EXPECT_EQ(o.session.searchResult().Lists[layout::Index(kCube)].Entries[0].Backup,
              RecordOnDisk(o.path, *o.session.file(), kCube, 0));
    EXPECT_EQ(o.session.restoreSource(kCube, 0), RestoreSource::SearchCopy);
    EXPECT_EQ(o.session.restoreEntry(kCube, 0).change, RecordChange::RestoredFromSearch);
    EXPECT_EQ(test::ReadFile(o.path), o.bytes);

    // Blanked by another session: this one keeps nothing to bring back.
    EditSession other;
    other.open(o.path);
    other.find(5, 5);
    other.blank(kCube, 0);
    o.session.reload();
    o.session.find(5, 5);
    // This session never blanked the record, so it has no journal entry, and its fresh search copy
    // is already blank.
    EXPECT_EQ(o.session.restoreSource(kCube, 0), RestoreSource::Nothing);
    const Bytes blank = test::ReadFile(o.path);
    // Both refusals raise FormatError and leave the blank file as it was.
    EXPECT_THROW(o.session.restoreEntry(kCube, 0), FormatError);
    EXPECT_THROW(o.session.blank(kCube, 1), FormatError);
    EXPECT_EQ(test::ReadFile(o.path), blank);
}

TEST(EditSession, TheJournalFollowsTheFileAcrossReloads) {
    Opened o(test::EveryKindInCellOne());
    o.session.find(5, 5);
    o.session.blank(kCube, 0);
    o.session.blank(CollisionKind::Sphere, 0);
    // A reload of an unchanged file drops nothing from the journal.
    EXPECT_TRUE(o.session.reload().journal.dropped.empty());
    EXPECT_EQ(o.session.journal().records().size(), 2u);

    // The cube record is written over by another program: its old bytes can no longer go back.
    {
        std::fstream file(o.path, std::ios::in | std::ios::out | std::ios::binary);
        // The byte at offset 8 is changed, which lies inside cube record 0.
        file.seekp(o.session.file()->SectionStart(kCube) + 8);
        file.put('\x01');
    }
    const OpenedFile reloaded = o.session.reload();
    // Only the cube's journal record is dropped; the sphere's stays.
    ASSERT_EQ(reloaded.journal.dropped.size(), 1u);
    EXPECT_EQ(reloaded.journal.dropped[0].Record.Kind, kCube);
    EXPECT_EQ(o.session.journal().records().size(), 1u);

    // Another file starts it over.
    const std::string other = test::WriteTempFile(o.bytes);
    // Another path starts the journal over, even with identical bytes.
    EXPECT_TRUE(o.session.open(other).journal.startedOver);
    EXPECT_TRUE(o.session.journal().records().empty());
}

TEST(EditSession, AFailingWriteLeavesTheFileAndTheJournalAsTheyWere) {
    // A file system whose writes fail.
    test::FailingFileSystem fs(1, true, test::FailingFileSystem::Write);
    Opened o(test::EveryKindInCellOne(), fs);
    o.session.find(5, 5);
    const FileStamp stamp = o.session.file()->Stamp;
    EXPECT_THROW(o.session.blank(kCube, 0), FileError);
    // A size limit write fails in the same way.
    EXPECT_THROW(o.session.setSizeLimit("7"), FileError);
    EXPECT_EQ(test::ReadFile(o.path), o.bytes);
    EXPECT_TRUE(o.session.journal().records().empty());
    EXPECT_EQ(o.session.file()->Stamp, stamp);
    // No blanking took place, so the search copy is still the way back.
    EXPECT_EQ(o.session.restoreSource(kCube, 0), RestoreSource::SearchCopy);
}

TEST(EditSession, RefusesToWriteOverAnotherProgramsChange) {
    Opened o(test::EveryKindInCellOne());
    o.session.find(5, 5);
    test::ChangeBehindOurBack(o.path);
    const Bytes changed = test::ReadFile(o.path);
    // unchangedOnDisk compares the disk with the session's stamp; every edit path below checks it
    // before writing.
    EXPECT_FALSE(o.session.unchangedOnDisk());
    EXPECT_THROW(o.session.blank(kCube, 0), FileChangedError);
    EXPECT_THROW(o.session.setSizeLimit("7"), FileChangedError);
    EXPECT_THROW(o.session.insertCube(Shape(), "box"), FileChangedError);
    EXPECT_EQ(test::ReadFile(o.path), changed);
}

TEST(EditSession, WritesTheSizeLimitOrRefusesTheText) {
    Opened o(test::WorkedExample());
    // The text is parsed as a float and written at DataOffset plus kSizeLimit in the file.
    const SizeLimitEdit edit = o.session.setSizeLimit("12.5");
    EXPECT_EQ(edit.written, 12.5f);
    EXPECT_EQ(edit.offset, o.session.file()->DataOffset + layout::kSizeLimit);
    EXPECT_EQ(test::F32At(test::ReadFile(o.path), static_cast<std::size_t>(edit.offset)), 12.5f);
    EXPECT_EQ(o.session.file()->SizeLimit, 12.5f);
    EXPECT_EQ(edit.write.after, o.session.file()->Stamp);
    const Bytes now = test::ReadFile(o.path);
    // 1e400 does not fit in a float, so the text is refused before anything is written.
    EXPECT_THROW(o.session.setSizeLimit("1e400"), FormatError);
    EXPECT_EQ(test::ReadFile(o.path), now);
}

TEST(EditSession, ReportsTheInsertedCubesNumbers) {
    struct Case {
        std::string name, stored;
        bool appended;
    };
    // In each case a name of even length gets "1" appended and a name of odd length is stored as
    // given, in windows-1251 bytes: "ab" becomes "ab1", while "abc" stays.
    for (const Case& c :
         {Case{"ab", "ab1", true}, Case{"abc", "abc", false}, Case{"x", "x", false}, Case{"Дом", "\xc4\xee\xec", false},
          Case{"Дома",
               "\xc4\xee\xec\xe0"
               "1",
               true}}) {
        SCOPED_TRACE(c.name);
        Opened o(test::WorkedExample());
        o.session.chooseCodePage("windows-1251");
        o.session.find(5, 5);
        const InsertedCube cube = o.session.insertCube(Shape(), c.name);
        // The worked example has one object, so the new one is object 1 and the new cube is record
        // 1.
        EXPECT_EQ(cube.object, 1);
        EXPECT_EQ(cube.cubeRecord, 1);
        EXPECT_EQ(cube.storedName, c.stored);
        EXPECT_EQ(cube.appendedOne, c.appended);
        EXPECT_EQ(cube.namePage.page, "windows-1251");
        EXPECT_EQ(cube.reference, 0x81000000u | 32u);
        EXPECT_EQ(cube.cells.list(), std::vector<std::int32_t>{1});
        // From Shape: minX is 5 - 4 / 2 = 3, and maxY is 1 + 2 / 2 = 2.
        EXPECT_EQ(cube.box.minX, 3);
        EXPECT_EQ(cube.box.maxY, 2);
        ASSERT_NE(cube.opened.previous, nullptr);
        EXPECT_EQ(cube.opened.previous->ObjectCount, 1);
        EXPECT_EQ(cube.write.after, o.session.file()->Stamp);
        // The session now holds the file as a fresh load reads it, and no search of the old one.
        const CollisionFile loaded = LoadCollisionFile(o.path);
        EXPECT_EQ(o.session.file()->ObjectCount, 2);
        EXPECT_EQ(o.session.file()->CellIndex, loaded.CellIndex);
        EXPECT_EQ(o.session.file()->CellReferenceCounts, loaded.CellReferenceCounts);
        EXPECT_EQ(o.session.file()->NameOffsets, loaded.NameOffsets);
        EXPECT_FALSE(o.session.searched());
        EXPECT_EQ(o.session.find(5, 5).Lists[layout::Index(kCube)].Entries.size(), 1u);
    }
}

TEST(EditSession, ReportsTheReferenceOfACubeOutsideTheGrid) {
    Opened o(test::WorkedExample());
    const InsertedCube cube = o.session.insertCube(Shape(100, 100), "far");
    // A cube at (100, 100) covers no cell of the grid, yet it gets the same reference as one
    // inside.
    EXPECT_TRUE(cube.cells.empty());
    EXPECT_EQ(cube.reference, 0x81000000u | 32u);
}

TEST(EditSession, InsertsWithoutNamesForACommandWhoseMemoryCounts) {
    const test::FileSpec fixture = test::WorkedExample();
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    EditSession session;
    // The file is opened in windows-1253 with names dropped, and the insertion asks for a summary
    // state and gives its pages back.
    session.open(path, {.codePage = "windows-1253", .depth = ParseDepth::Whole, .names = NameUse::Dropped});
    const InsertedCube cube = session.insertCube(
        Shape(), "Λ", {.progress = {}, .state = NewState::Summary, .readPages = ReadPages::GivenBack});
    // The name is stored as one byte in the page given at open, and the page does not change.
    EXPECT_EQ(cube.storedName, "\xcb");
    EXPECT_EQ(session.codePage().page, "windows-1253");
    EXPECT_EQ(session.file()->ObjectCount, 2);
    // Although the session dropped the names, the file on disk holds both names.
    EXPECT_EQ(LoadCollisionFile(path).ObjectNames.size(), 2u);
}

TEST(EditSession, ARefusedInsertionChangesNothing) {
    test::FailingFileSystem failingRename(1, true, test::FailingFileSystem::Rename);
    struct Case {
        const char* what;
        CubeInput shape;
        std::string name;
        FileSystem* fs;
    };
    CubeInput huge = Shape();
    // A side of 1e300 cannot be stored as a float.
    huge.l = 1e300;
    CubeInput noMaterial = Shape();
    noMaterial.material = 46;
    for (const Case& c : {Case{"a name the page cannot hold", Shape(), "日本", &SystemFileSystem()},
                          Case{"a box beyond the float range", huge, "box", &SystemFileSystem()},
                          Case{"a material outside the table", noMaterial, "box", &SystemFileSystem()},
                          Case{"a failing rename", Shape(), "box", &failingRename}}) {
        SCOPED_TRACE(c.what);
        Opened o(test::WorkedExample(), *c.fs);
        // The name case relies on windows-1252 having no characters for that name.
        o.session.chooseCodePage("windows-1252");
        o.session.find(5, 5);
        const CollisionFile* before = o.session.file();
        // Each refusal must leave the bytes, the current file object, the search and the stamp as
        // they were.
        EXPECT_THROW(o.session.insertCube(c.shape, c.name), Error);
        EXPECT_EQ(test::ReadFile(o.path), o.bytes);
        EXPECT_EQ(o.session.file(), before);
        EXPECT_TRUE(o.session.searched());
        EXPECT_TRUE(o.session.unchangedOnDisk());
    }
}

TEST(EditSession, RestoresGivenBytesByIndex) {
    Opened o(test::EveryKindInCellOne());
    o.session.find(5, 5);
    // The search copy taken before blanking is handed back as given bytes.
    const Bytes original = o.session.searchResult().Lists[layout::Index(kCube)].Entries[0].Backup;
    o.session.blank(kCube, 0);
    const RecordEdit restored = o.session.restoreRecord(kCube, 0, original);
    EXPECT_EQ(restored.change, RecordChange::RestoredGiven);
    // `before` holds the record's bytes before the restore, here the blank ones, and offset 0 puts
    // the write at the section start.
    EXPECT_TRUE(IsBlanked(kCube, restored.before));
    EXPECT_EQ(restored.fileOffset, o.session.file()->SectionStart(kCube));
    EXPECT_EQ(test::ReadFile(o.path), o.bytes);
    // Its journal entry would now write over a live record.
    EXPECT_TRUE(o.session.journal().records().empty());
    // A second restore onto the live record is refused.
    EXPECT_THROW(o.session.restoreRecord(kCube, 0, original), FormatError);
}

} // namespace
} // namespace velkar
