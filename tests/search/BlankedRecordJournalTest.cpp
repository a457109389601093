/*
 * Tests the journal that keeps the original bytes of records blanked by DeleteClip. The Blanked
 * helper builds a file with two cylinders, loads it, blanks both and notes each in the journal.
 * The tests then check four things: the journal keeps the first bytes it was given, restore writes
 * them back and forgets the record, keepStillBlank drops records changed on disk, and a restore
 * over a changed record is refused. startFile is called before anything is remembered.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "search/BlankedRecordJournal.h"
#include "search/ClipEditor.h"
#include "search/CollisionSearch.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// Two cylinders, both named in cell 1 of a 2 x 2 grid.
test::FileSpec TwoCylinders() {
    // The sixth count is 2, so the only records are the two cylinders.
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.counts = {0, 0, 0, 0, 0, 2};
    // References to record offsets 0 and 20 with code 0x84. The search at (5, 5) lists both as
    // cylinders.
    fixture.cells = {{layout::EncodeReference(0, 0x84), layout::EncodeReference(20, 0x84)}, {}, {}, {}};
    return fixture;
}

// Members are initialised in declaration order. path must therefore come before file, which is
// loaded from it.
struct Blanked {
    std::string path;
    CollisionFile file;
    SearchResult found;
    BlankedRecordJournal journal;

    // Blanks both cylinders and notes them in the journal.
    Blanked() : path(test::WriteTempFile(test::BuildFile(TwoCylinders()))), file(LoadCollisionFile(path)) {
        journal.startFile(path);
        // The point (5, 5) lies in cell 1, which names both cylinders.
        found = FindCollisionsAtPoint(file, 5, 5);
        const ResultList& list = found.Lists[layout::Index(CollisionKind::Cylinder)];
        for (std::size_t i = 0; i < list.Entries.size(); ++i) {
            DeleteClip(file, list, i);
            // The Backup was copied by the search before the blanking, so the journal gets the
            // original bytes.
            journal.remember(CollisionKind::Cylinder, list.Entries[i].RecordOffset, list.Entries[i].Backup);
        }
    }
    // The bytes of record i as the search copied them before it was blanked.
    const std::vector<std::uint8_t>& original(std::size_t i) const {
        return found.Lists[layout::Index(CollisionKind::Cylinder)].Entries[i].Backup;
    }
};

TEST(BlankedRecordJournal, KeepsTheFirstBytesAndNothingThatWasBlankAlready) {
    Blanked b;
    ASSERT_EQ(b.journal.records().size(), 2u);
    // The name comes from the record's place in the kind's section: the record at offset 20 is
    // record 1.
    EXPECT_EQ(b.journal.records()[1].Name(), "Cylinder record 1");
    // Blanking again, from a search that copied the blanked record, changes nothing.
    const SearchResult again = FindCollisionsAtPoint(b.file, 5, 5);
    const ResultEntry& blank = again.Lists[layout::Index(CollisionKind::Cylinder)].Entries[0];
    EXPECT_TRUE(IsBlanked(CollisionKind::Cylinder, blank.Backup));
    // Same offset as an existing entry, now with blank bytes. The first bytes must stay.
    b.journal.remember(CollisionKind::Cylinder, blank.RecordOffset, blank.Backup);
    EXPECT_EQ(b.journal.records()[0].Original, b.original(0));
    BlankedRecordJournal fresh;
    // Bytes that are already blank give nothing to keep, so nothing is noted.
    fresh.remember(CollisionKind::Cylinder, 0, blank.Backup);
    EXPECT_TRUE(fresh.records().empty());
}

TEST(BlankedRecordJournal, RestoresTheOriginalAndForgetsIt) {
    Blanked b;
    const auto before = test::ReadFile(b.path);
    // Restored in reverse order, with record 1 at offset 20 first. After both restores the file
    // must match the freshly built bytes.
    b.journal.restore(b.file, CollisionKind::Cylinder, 20);
    b.journal.restore(b.file, CollisionKind::Cylinder, 0);
    EXPECT_EQ(test::ReadFile(b.path), test::BuildFile(TwoCylinders()));
    // Shows the blanking had changed the file, so the equality above is not trivially true.
    EXPECT_NE(before, test::ReadFile(b.path));
    EXPECT_TRUE(b.journal.records().empty());
}

TEST(BlankedRecordJournal, DropsWhatChangedSinceItWasBlanked) {
    Blanked b;
    {
        std::fstream file(b.path, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 8 of the second record, at offset 20 in the cylinder section.
        file.seekp(b.file.SectionStart(CollisionKind::Cylinder) + 20 + 8);
        file.put('\x01');
    }
    const CollisionFile reloaded = LoadCollisionFile(b.path);
    // Returns the entry for the record that is no longer blank, with a reason, and keeps the
    // still-blank record at offset 0.
    const std::vector<DroppedRecord> dropped = b.journal.keepStillBlank(reloaded);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].Record.RecordOffset, 20u);
    EXPECT_NE(dropped[0].Why.find("no longer blank"), std::string::npos) << dropped[0].Why;
    ASSERT_EQ(b.journal.records().size(), 1u);
    EXPECT_EQ(b.journal.records()[0].RecordOffset, 0u);
}

TEST(BlankedRecordJournal, ForgetsQuietlyARecordThatHoldsItsOldBytesAgain) {
    // As an undo of the blanking leaves it: nothing is lost, so nothing is told.
    Blanked b;
    {
        std::fstream file(b.path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(b.file.SectionStart(CollisionKind::Cylinder) + 20);
        const std::vector<std::uint8_t>& old = b.original(1);
        // Writes record 1's original bytes back in place.
        file.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    }
    const CollisionFile reloaded = LoadCollisionFile(b.path);
    // No dropped record is reported, yet record 1 is gone from the journal.
    EXPECT_TRUE(b.journal.keepStillBlank(reloaded).empty());
    ASSERT_EQ(b.journal.records().size(), 1u);
    EXPECT_EQ(b.journal.records()[0].RecordOffset, 0u);
}

TEST(BlankedRecordJournal, ARestoreOverAChangedRecordWritesNothingAndForgetsIt) {
    Blanked b;
    // Changed through our own write, so the stamp still matches: only the record tells.
    const ResultList& list = b.found.Lists[layout::Index(CollisionKind::Cylinder)];
    // Writes record 1's original bytes back outside the journal, so the journal's entry no longer
    // matches the file.
    RestoreClip(b.file, list, 1);
    const auto before = test::ReadFile(b.path);
    // The journal refuses to restore over a record that is not blank.
    EXPECT_THROW(b.journal.restore(b.file, CollisionKind::Cylinder, 20), FormatError);
    EXPECT_EQ(test::ReadFile(b.path), before);
    // The entry is forgotten even though the restore threw.
    EXPECT_EQ(b.journal.find(CollisionKind::Cylinder, 20), nullptr);
}

} // namespace
} // namespace velkar
