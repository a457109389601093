// The edit history of a file: kept in a state folder of the test's own,
// undone and redone exactly, across sessions, and never trusted when torn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "model/FormatError.h"
#include "session/EditSession.h"
#include "session/HistoryFormat.h"
#include "storage/FileError.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Points XDG_STATE_HOME at a fresh folder for one test.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state folder sits beside the temporary files, and the non-zero third argument makes
        // setenv overwrite any value already set; histories then land under state/velkar.
        state = std::filesystem::path(test::WriteTempFile({})).parent_path() / "state";
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    // Tests read history and change files from here directly.
    std::filesystem::path state;
};

// Makes one random edit of `session`'s file; true when it was made. A
// refused edit must leave the file as it was.
bool RandomEdit(std::mt19937& random, EditSession& session, const test::FileSpec& fixture, int n) {
    // Kept so that a refused edit can be checked to have left the file unchanged.
    const Bytes before = test::ReadFile(session.path());
    try {
        // Cases 0 and 1 make half the attempts blank-or-restore edits; 2 sets the size limit;
        // anything else inserts a cube.
        switch (random() % 4) {
        case 0:
        case 1: {
            // The point lies on a half-cell step: with clipMinX 0, stepX 10 and cellsX 2, random()
            // % 5 picks 0 to 4, giving x in {0, 5, 10, 15, 20}, that is cell edges and centres.
            const float x = fixture.clipMinX +
                            fixture.stepX * static_cast<float>(random() % (2 * fixture.cellsX + 1)) / 2;
            const float z = fixture.clipMinZ +
                            fixture.stepZ * static_cast<float>(random() % (2 * fixture.cellsZ + 1)) / 2;
            const SearchResult& found = session.find(x, z);
            // Only the first kind with a listed entry is edited; if no kind has any, no edit is
            // made.
            for (std::size_t k = 0; k < static_cast<std::size_t>(layout::kKindCount); ++k) {
                const auto kind = static_cast<layout::CollisionKind>(k);
                const std::size_t entries = found.Lists[k].Entries.size();
                if (entries == 0) continue;
                const std::size_t index = random() % entries;
                // A coin flip chooses blank or restore, and either may be refused, for example a
                // restore of a live record; the catch below handles that.
                if (random() % 2) session.blank(kind, index);
                else session.restoreEntry(kind, index);
                return true;
            }
            return false;
        }
        case 2: session.setSizeLimit(std::to_string(random() % 1000) + ".5"); return true;
        // The name carries the step number, so each inserted cube in a run gets its own name.
        default: session.insertCube(test::RandomCube(random, fixture), "c" + std::to_string(n)); return true;
        }
    } catch (const Error&) {
        EXPECT_EQ(test::ReadFile(session.path()), before) << "a refused edit changed the file";
        session.reload();
        return false;
    }
}

TEST_F(HistoryTest, RandomEditsUndoToTheStartAndRedoToTheEndByteForByte) {
    std::set<std::string> kinds; // the first word of each edit made
    // 24 seeds with 10 tries each; a state is recorded only after an edit that was made, so
    // states[k] is the file after k edits.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const std::string path = test::WriteTempFile(test::RandomFileBytes(random, fixture));
        EditSession session;
        session.open(path);
        std::vector<Bytes> states{test::ReadFile(path)};
        for (int n = 0; n < 10; ++n)
            if (RandomEdit(random, session, fixture, n)) states.push_back(test::ReadFile(path));
        std::optional<std::string> warning;
        const EditHistory history = session.history(warning);
        // There is one history entry for each edit made, and none for refused ones.
        ASSERT_EQ(history.entries.size(), states.size() - 1) << "seed " << seed;
        EXPECT_FALSE(warning);
        for (const HistoryEntry& e : history.entries) kinds.insert(e.what.substr(0, e.what.find(' ')));
        // Each undo must step back exactly one recorded state.
        for (std::size_t k = states.size() - 1; k > 0; --k) {
            session.undo();
            ASSERT_EQ(test::ReadFile(path), states[k - 1]) << "seed " << seed << ", undo to " << k - 1;
        }
        // Once everything is undone, a further undo raises FormatError; this is checked only when
        // at least one edit was made.
        if (states.size() > 1) {
            EXPECT_THROW(session.undo(), FormatError);
        }
        // A new session, as in a new process, redoes them all.
        EditSession again;
        again.open(path);
        // redo takes a count and replays the whole history from the state left on disk.
        if (states.size() > 1) again.redo(states.size() - 1);
        ASSERT_EQ(test::ReadFile(path), states.back()) << "seed " << seed;
        ASSERT_EQ(again.file()->FileSize, static_cast<std::int32_t>(states.back().size()));
    }
    // Across all seeds each of the four edit kinds must have occurred, told apart by the first
    // word of their descriptions.
    EXPECT_EQ(kinds, (std::set<std::string>{"Blank", "Create", "Restore", "Set"}));
}

TEST_F(HistoryTest, AnOutsideChangeRefusesUndoAndRedoAndWritesNothing) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    EditSession session;
    session.open(path);
    session.setSizeLimit("7");
    session.insertCube({5, 1, 5, 4, 2, 4, {}, 3}, "wall");
    test::ChangeBehindOurBack(path);
    const Bytes changed = test::ReadFile(path);
    try {
        session.undo();
        FAIL() << "the undo was not refused";
    } catch (const FileChangedError& e) {
        // The message names the path and states that nothing was undone.
        EXPECT_EQ(std::string(e.what()), path + " was changed by another program since this edit; nothing was undone");
    }
    EXPECT_EQ(test::ReadFile(path), changed);
    std::optional<std::string> warning;
    const EditHistory history = session.history(warning);
    // With false, the offer names the latest done entry, the cube creation, and carries the
    // refusal; the name "wall" was stored as "wall1".
    const HistoryOffer offer = session.nextMove(history, false);
    ASSERT_NE(offer.entry, nullptr);
    EXPECT_EQ(offer.entry->what, "Create cube \"wall1\" in 1 cell");
    EXPECT_TRUE(offer.refusal);
    // done stays 2, since the refused undo moved nothing.
    EXPECT_EQ(history.done, 2u);
}

TEST_F(HistoryTest, ANewEditAfterAnUndoDropsTheRedoEntries) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    EditSession session;
    session.open(path);
    session.setSizeLimit("1");
    session.setSizeLimit("2");
    // The undo leaves the "2" entry as redo-able, and the new edit replaces it.
    session.undo();
    session.setSizeLimit("3");
    std::optional<std::string> warning;
    const EditHistory history = session.history(warning);
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.done, 2u);
    EXPECT_EQ(history.entries[0].what, "Set the size limit to \"1\"");
    EXPECT_EQ(history.entries[1].what, "Set the size limit to \"3\"");
    EXPECT_EQ(history.entries[1].inputs, R"({"op":"set-size-limit","text":"3"})");
    // Nothing is left to redo.
    EXPECT_THROW(session.redo(), FormatError);
}

// Two sessions on one file, as two processes would be: their edits go into
// one history in the order they were made, even when they race.
TEST_F(HistoryTest, SessionsEditingOneFileKeepOneHistory) {
    const Bytes start = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(start);
    constexpr int kEdits = 8;
    // Each editor writes texts of its own, such as 105 for editor 1's sixth edit, and retries
    // after a FileError until it has made kEdits edits.
    auto editor = [&](int who) {
        EditSession session;
        session.open(path);
        for (int made = 0; made < kEdits;) {
            try {
                session.setSizeLimit(std::to_string(who * 100 + made));
                ++made;
            } catch (const FileError&) {
                session.reload(); // the other one wrote first, or holds the file
            }
        }
    };
    std::thread a(editor, 1), b(editor, 2);
    a.join();
    b.join();
    EditSession session;
    session.open(path);
    std::optional<std::string> warning;
    const EditHistory history = session.history(warning);
    ASSERT_EQ(history.entries.size(), 2u * kEdits);
    // Each entry's `after` stamp must equal the next one's `before`, so the two sessions' edits
    // form one chain with no gap or fork.
    for (std::size_t i = 1; i < history.entries.size(); ++i)
        EXPECT_EQ(history.entries[i - 1].after, history.entries[i].before) << "entry " << i;
    // Undoing all 16 edits must return the start bytes, whichever session made each edit.
    session.undo(2 * kEdits);
    EXPECT_EQ(test::ReadFile(path), start);
}

// A blanking keeps the entry it was made from, the point and the object its
// record names, in the journal for this run and in the history for later runs.
TEST_F(HistoryTest, ABlankingKeepsTheEntryItWasMadeFrom) {
    test::FileSpec fixture = test::EveryKindInCellOne();
    fixture.names = {"zero", "one"};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    {
        EditSession session;
        session.open(path);
        // The point (7.5, 2.25) is kept with each blanking, along with the listed entry it came
        // from.
        session.find(7.5F, 2.25F);
        session.blank(layout::CollisionKind::Cube, 0);
        session.blank(layout::CollisionKind::Sphere, 0);
        const std::vector<BlankedRecord>& kept = session.journal().records();
        ASSERT_EQ(kept.size(), 2u);
        ASSERT_TRUE(kept[0].Listed);
        // The first listed entry is recorded as number 1, with the search point.
        EXPECT_EQ(kept[0].Listed->Number, 1u);
        EXPECT_EQ(kept[0].Listed->X, 7.5F);
        EXPECT_EQ(kept[0].Listed->Z, 2.25F);
        // The cube record ties object 0 to itself.
        EXPECT_EQ(kept[0].ObjectIndex(), std::optional<std::int32_t>(0));
        // A sphere's record ties no object to itself.
        EXPECT_EQ(kept[1].ObjectIndex(), std::nullopt);
    }
    // Started again: the journal is gone, the history still tells.
    EditSession later;
    later.open(path);
    EXPECT_TRUE(later.journal().records().empty());
    std::optional<std::string> warning;
    const EditHistory history = later.history(warning);
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[0].what, "Blank Cube record 0");
    // The inputs hold the kind, record offset, entry number and point as JSON.
    EXPECT_EQ(history.entries[0].inputs,
              R"({"op":"blank","kind":"Cube","record_offset":0,"entry":1,"x":7.5,"z":2.25})");
}

TEST_F(HistoryTest, ATornOrForeignHistoryIsIgnoredWithAWarning) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const std::string other = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    EditSession session;
    session.open(path);
    session.setSizeLimit("1");
    // Each store knows where its own file's history lives.
    const HistoryStore store(path), otherStore(other);
    const Bytes saved = test::ReadFile(store.historyPath());
    // The "torn" case cuts three bytes off this file's history; the "foreign" case copies this
    // file's whole history to where the other file's history belongs. Either must load as empty,
    // with a warning.
    for (const auto& [what, bytes, target] :
         {std::tuple{"torn", Bytes(saved.begin(), saved.end() - 3), store.historyPath()},
          std::tuple{"foreign", saved, otherStore.historyPath()}}) {
        std::ofstream(target, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::optional<std::string> warning;
        const EditHistory loaded = HistoryStore(target == store.historyPath() ? path : other).load(warning);
        EXPECT_TRUE(loaded.entries.empty()) << what;
        EXPECT_TRUE(warning) << what;
    }
    // The next edit starts a sound history over the torn one.
    const SizeLimitEdit edit = session.setSizeLimit("2");
    // The edit reports that it replaced a history it could not read.
    EXPECT_TRUE(edit.write.historyWarning);
    std::optional<std::string> warning;
    EXPECT_EQ(session.history(warning).entries.size(), 1u);
    EXPECT_FALSE(warning);
}

TEST_F(HistoryTest, EachChangeIsWrittenOnceBesideTheListAndReadOnlyToMoveIt) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const Bytes original = test::ReadFile(path);
    EditSession session;
    session.open(path);
    session.setSizeLimit("1");
    const HistoryStore store(path);
    // Lists the .change files now in the history folder.
    const auto changeFiles = [&] {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(state / "velkar"))
            if (item.path().extension() == ".change") names.insert(item.path().filename().string());
        return names;
    };
    std::optional<std::string> warning;
    const EditHistory first = store.load(warning);
    ASSERT_EQ(first.entries.size(), 1u);
    const std::string firstChange = first.entries[0].spliceFile;
    const auto firstTime = std::filesystem::last_write_time(state / "velkar" / firstChange);
    // Listing the history reads no change; adding an edit leaves the older ones alone.
    EXPECT_TRUE(first.entries[0].splices.empty());
    EXPECT_EQ(first.entries[0].changeCount(), 1u);
    session.setSizeLimit("2");
    EXPECT_EQ(changeFiles().size(), 2u);
    // A second edit adds its own change file and leaves the first one's modification time alone.
    EXPECT_EQ(std::filesystem::last_write_time(state / "velkar" / firstChange), firstTime);
    // An edit after an undo drops the undone one, and its change file with it;
    // the temporary file of a change write killed half-way goes too.
    const std::filesystem::path killed = state / "velkar" /
                                         (firstChange.substr(0, firstChange.find('.')) + ".killed.change.new");
    std::ofstream(killed) << "x";
    // The new edit after the undo drops the undone entry's change file and the stray half-written
    // file.
    session.undo();
    session.setSizeLimit("3");
    EXPECT_FALSE(std::filesystem::exists(killed));
    const EditHistory now = store.load(warning);
    ASSERT_EQ(now.entries.size(), 2u);
    // Exactly the two listed entries have change files, and the first keeps its name.
    EXPECT_EQ(changeFiles(), (std::set<std::string>{now.entries[0].spliceFile, now.entries[1].spliceFile}));
    EXPECT_EQ(now.entries[0].spliceFile, firstChange);

    // A missing or damaged change refuses the undo in plain words and writes nothing.
    const Bytes edited = test::ReadFile(path);
    const std::filesystem::path change = state / "velkar" / now.entries[1].spliceFile;
    const Bytes kept = test::ReadFile(change.string());
    // One byte short, then empty: each must refuse the undo and leave the edited file.
    for (const Bytes& damaged : {Bytes(kept.begin(), kept.end() - 1), Bytes{}}) {
        std::ofstream(change, std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
        try {
            session.undo();
            ADD_FAILURE() << "an undo from a damaged change went ahead";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("nothing was undone"), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::ReadFile(path), edited);
    }
    // A missing change file also raises FileError and writes nothing.
    std::filesystem::remove(change);
    EXPECT_THROW(session.undo(), FileError);
    EXPECT_EQ(test::ReadFile(path), edited);
    // With the change file put back, both undos run and the original returns.
    std::ofstream(change, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
    session.undo(2);
    EXPECT_EQ(test::ReadFile(path), original);
}

TEST_F(HistoryTest, ACubeInsertionIsKeptAsItsRecordWithoutAChangeFile) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const Bytes original = test::ReadFile(path);
    EditSession session;
    session.open(path);
    CubeInput shape;
    // The box spans 20 by 20 around (10, 10); the existing comment states this covers every cell
    // of the grid.
    shape.x = 10, shape.z = 10, shape.l = 20, shape.b = 20, shape.h = 1; // every cell of the grid
    shape.material = 2;
    const InsertedCube cube = session.insertCube(shape, "wall");
    EXPECT_FALSE(cube.write.historyWarning);
    const Bytes inserted = test::ReadFile(path);
    std::optional<std::string> warning;
    const EditHistory history = session.history(warning);
    ASSERT_EQ(history.entries.size(), 1u);
    ASSERT_TRUE(history.entries[0].insertion);
    // The description counts the cube's cells and uses the plural form.
    EXPECT_EQ(history.entries[0].what, "Create cube \"wall1\" in " + std::to_string(cube.cells.size()) + " cells");
    // An insertion leaves no change file behind.
    for (const auto& item : std::filesystem::directory_iterator(state / "velkar"))
        EXPECT_NE(item.path().extension(), ".change") << item.path();
    session.undo();
    EXPECT_EQ(test::ReadFile(path), original);
    session.redo();
    EXPECT_EQ(test::ReadFile(path), inserted);
}

// An entry as the format test needs it: its change kept in the history file.
HistoryEntry Entry(std::int64_t time, std::string what, FileStamp before, FileStamp after, SpliceList splices) {
    HistoryEntry e;
    e.time = time;
    e.what = std::move(what);
    e.inputs = "{}";
    e.before = before;
    e.after = after;
    e.splices = std::move(splices);
    return e;
}

TEST(HistoryFormat, RefusesEveryCutOfAChangeFileAndAChangeThatIsNotTheOneNamed) {
    // The first stamp field is the file size: the first splice replaces 2 bytes with 2 at offset
    // 2, and the second inserts 3 bytes at offset 10, so the size goes from 10 to 13.
    HistoryEntry e = Entry(5, "Grow", {10, 1, 2, 3, 4}, {13, 5, 6, 3, 4}, {{2, {1, 2}, {0, 0}}, {10, {}, {9, 9, 9}}});
    // The entry's checksum, byte length, count and first offset are set to describe exactly these
    // bytes.
    const Bytes bytes = EncodeSplices(e.splices);
    e.spliceFile = "x.change";
    e.spliceChecksum = ChangeChecksum(bytes);
    e.spliceBytes = bytes.size();
    e.spliceCount = 2;
    e.firstOffset = 2;
    EXPECT_EQ(DecodeSplices(bytes, e), e.splices);
    // Every proper prefix of the change must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DecodeSplices(std::span(bytes).first(cut), e), HistoryDamaged) << cut;
    // Sound bytes, but not those the entry names, or not fitting its file.
    HistoryEntry other = e;
    // Sound bytes are refused when the entry names another count, or when the splices lead to 13
    // bytes while the stamp says 12.
    other.spliceCount = 1;
    EXPECT_THROW(DecodeSplices(bytes, other), HistoryDamaged);
    other = e;
    other.after.size = 12;
    EXPECT_THROW(DecodeSplices(bytes, other), HistoryDamaged);
    // A history that names a change outside its folder is not trusted.
    for (const std::string name : {"../x.change", "/etc/passwd", ".x.change"}) {
        // A history holds the file path, the entries and the count of entries done.
        EditHistory history{"/x/tree.klz", {e}, 1};
        history.entries[0].spliceFile = name;
        EXPECT_THROW(DecodeHistory(EncodeHistory(history)), HistoryDamaged) << name;
    }
}

// A name table whose entries all moved is kept as the old table and the
// move: about half the bytes, and the same splices back.
TEST(HistoryFormat, KeepsALongRunOfMovedWordsAsItsShift) {
    // A table of 4108 bytes at offset 24, filled with little-endian words counting up by 4 from
    // 0x7ffffffe.
    ByteSplice table{24, Bytes(4096 + 4 * 3), {}};
    for (std::size_t at = 0; at < table.removed.size(); at += 4) {
        const auto word = static_cast<std::uint32_t>(0x7ffffffe + at); // wraps past 2^32 on the way
        for (std::size_t b = 0; b < 4; ++b) table.removed[at + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    for (std::size_t at = 0; at < table.removed.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t b = 4; b-- > 0;) word = (word << 8) | table.removed[at + b];
        // Adding 0xFFFFFF00 + 8 modulo 2^32 subtracts 248, so the first word 0x7ffffffe becomes
        // 0x7fffff06.
        word += 0xFFFFFF00u + 8; // moved by 8 as an unsigned word: back 248
        for (std::size_t b = 0; b < 4; ++b) table.inserted.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    }
    // Five extra bytes follow the moved words, so the inserted side is 5 bytes longer.
    table.inserted.insert(table.inserted.end(), {1, 2, 3, 4, 5});
    // A copy at offset 9000 with one bit flipped in inserted byte 100, so one word breaks the
    // common shift.
    ByteSplice almost = table; // one word moved otherwise: kept as it is
    almost.offset = 9000;
    almost.inserted[100] ^= 1;
    const std::int64_t size = 20000;
    const SpliceList splices{table, almost};
    // Each splice grows the file by 5, so the file grows from 20000 to 20010.
    HistoryEntry e = Entry(5, "Move", {size, 1, 2, 3, 4}, {size + 10, 5, 6, 3, 4}, splices);
    const Bytes bytes = EncodeSplices(splices);
    // The encoding must be smaller than storing the table's words twice plus both sides of
    // `almost`, which only happens if the shift replaces the moved words.
    EXPECT_LT(bytes.size(), 2 * table.removed.size() + almost.removed.size() + almost.inserted.size());
    e.spliceFile = "x.change";
    e.spliceChecksum = ChangeChecksum(bytes);
    e.spliceBytes = bytes.size();
    e.spliceCount = 2;
    e.firstOffset = 24;
    EXPECT_EQ(DecodeSplices(bytes, e), splices);
    // Every seventh cut is tried, to keep the long encoding quick.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_THROW(DecodeSplices(std::span(bytes).first(cut), e), HistoryDamaged) << cut;
}

TEST(HistoryFormat, RefusesEveryCutAndAHugeCountWithoutTrustingIt) {
    // Two entries chained by their stamps, with the first one done.
    EditHistory history{"/x/tree.klz", {}, 1};
    history.entries.push_back(
        Entry(5, "Blank Cube record 0", {10, 1, 2, 3, 4}, {10, 5, 6, 3, 4}, {{2, {1, 2}, {0, 0}}}));
    history.entries.push_back(Entry(6, "Grow", {10, 5, 6, 3, 4}, {12, 7, 8, 3, 4}, {{10, {}, {9, 9}}}));
    const Bytes bytes = EncodeHistory(history);
    const EditHistory back = DecodeHistory(bytes);
    EXPECT_EQ(back.path, history.path);
    EXPECT_EQ(back.done, 1u);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[1].splices, history.entries[1].splices);
    EXPECT_EQ(back.entries[0].after, history.entries[0].after);
    // Every proper prefix of the history bytes must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DecodeHistory(std::span(bytes).first(cut)), HistoryDamaged) << cut;
    // A count that claims more than the bytes hold, with a checksum that fits it.
    EditHistory huge = history;
    // Removing 2 bytes at offset 9 reaches byte 11 of a 10-byte file, so the entry does not fit
    // its own sizes.
    huge.entries[0].splices[0].offset = 9; // past the end of a 10-byte file: does not fit
    EXPECT_THROW(DecodeHistory(EncodeHistory(huge)), HistoryDamaged);
}

// A cube insertion keeps its record, not its splices: a few dozen bytes
// whatever its footprint. A record velkar never writes, or one that does not
// fit the file sizes of its entry, is not trusted.
TEST(HistoryFormat, KeepsACubeInsertionAsItsRecordAndReadsTheVersionBefore) {
    // The file grows from 300 bytes to 366 for a four-cell insertion.
    HistoryEntry e = Entry(7, "Create cube \"wall1\" in 4 cells", {300, 1, 2, 3, 4},
                           {300 + 4 + 4 + 6 + 32 + 20, 5, 6, 3, 4}, {});
    InsertionRecord r;
    r.input = {1.5, -2, 3.25, 4, 5, 6, "wall1", 7};
    r.outsideGrid = OutsideGrid::ClipToGrid;
    r.box = {-0.5f, -4.5f, 0.25f, 3.5f, 0.5f, 6.25f};
    r.reference = 0x81000040u;
    r.cells = Footprint(6, 2, 2, 5);
    r.dataOffset = 40, r.objectCount = 3, r.cubeCount = 2, r.cubeEnd = 210, r.byteBeforeData = 0x5a;
    r.changeCount = 14;
    e.insertion = r;
    const EditHistory history{"/x/tree.klz", {e}, 1};
    const Bytes bytes = EncodeHistory(history);
    const EditHistory back = DecodeHistory(bytes);
    ASSERT_EQ(back.entries.size(), 1u);
    ASSERT_TRUE(back.entries[0].insertion);
    const InsertionRecord& got = *back.entries[0].insertion;
    EXPECT_EQ(std::tie(got.input.x, got.input.y, got.input.z, got.input.l, got.input.h, got.input.b, got.input.name,
                       got.input.material),
              std::tie(r.input.x, r.input.y, r.input.z, r.input.l, r.input.h, r.input.b, r.input.name,
                       r.input.material));
    EXPECT_EQ(got.outsideGrid, r.outsideGrid);
    EXPECT_EQ(std::tie(got.box.minX, got.box.minY, got.box.minZ, got.box.maxX, got.box.maxY, got.box.maxZ),
              std::tie(r.box.minX, r.box.minY, r.box.minZ, r.box.maxX, r.box.maxY, r.box.maxZ));
    EXPECT_EQ(got.cells, r.cells);
    EXPECT_EQ(std::tie(got.reference, got.dataOffset, got.objectCount, got.cubeCount, got.cubeEnd, got.byteBeforeData,
                       got.changeCount),
              std::tie(r.reference, r.dataOffset, r.objectCount, r.cubeCount, r.cubeEnd, r.byteBeforeData,
                       r.changeCount));
    // changeCount comes from the record's field, not from splices.
    EXPECT_EQ(back.entries[0].changeCount(), 14u);
    // The entry stays small whatever the footprint.
    EXPECT_LT(back.entries[0].storedSize(), 512u);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DecodeHistory(std::span(bytes).first(cut)), HistoryDamaged) << cut;

    struct Damage {
        const char* why;
        std::function<void(HistoryEntry&)> change;
    };
    // Each damage is encoded without complaint and must be refused on decoding.
    const Damage damages[] = {
        {"a material beyond the table", [](HistoryEntry& d) { d.insertion->input.material = 46; }},
        {"a name of even length", [](HistoryEntry& d) { d.insertion->input.name = "wall"; }},
        {"a file that grew by less than 4 bytes a cell", [](HistoryEntry& d) { d.after.size -= 5; }},
        {"a file that grew by more than 8 bytes a cell", [](HistoryEntry& d) { d.after.size += 17; }},
    };
    for (const Damage& d : damages) {
        EditHistory damaged = history;
        d.change(damaged.entries[0]);
        EXPECT_THROW(DecodeHistory(EncodeHistory(damaged)), HistoryDamaged) << d.why;
    }

    // A history of the version before, which kept every change as splices, still reads.
    EditHistory spliced{"/x/tree.klz", {Entry(6, "Grow", {10, 5, 6, 3, 4}, {12, 7, 8, 3, 4}, {{10, {}, {9, 9}}})}, 1};
    Bytes older = EncodeHistory(spliced);
    // Byte 8 is set to 2 to mark the earlier format. The loop then recomputes the 64-bit checksum
    // over all but the last eight bytes, folding each byte in by xor and multiply, and stores it
    // little-endian in those last eight bytes, so byte 8 is the only difference.
    older[8] = 2;
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::size_t i = 0; i + 8 < older.size(); ++i) hash = (hash ^ older[i]) * 0x100000001b3;
    for (std::size_t i = 0; i < 8; ++i) older[older.size() - 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    EXPECT_EQ(DecodeHistory(older).entries[0].splices, spliced.entries[0].splices);
}

TEST(HistoryBounds, DropTheOldestEntriesFirst) {
    // 205 entries with times 0 to 204, of which 203 are done.
    EditHistory history{"/x", std::vector<HistoryEntry>(205), 203};
    for (std::size_t i = 0; i < history.entries.size(); ++i) history.entries[i].time = static_cast<std::int64_t>(i);
    // Dropping the 5 oldest leaves kHistoryEntries, so the front has time 5 and done falls from
    // 203 to 198.
    BoundHistory(history);
    ASSERT_EQ(history.entries.size(), kHistoryEntries);
    EXPECT_EQ(history.entries.front().time, 5);
    EXPECT_EQ(history.done, 198u);
    const std::size_t one = history.entries[0].storedSize();
    // A byte limit of three entries' stored size keeps times 202 to 204, and done falls from 198
    // to 1.
    BoundHistory(history, 200, 3 * one);
    EXPECT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.entries.front().time, 202);
    EXPECT_EQ(history.done, 1u);
}

} // namespace
} // namespace velkar
