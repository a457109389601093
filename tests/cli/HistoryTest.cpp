/*
 * Drives klztool's writing commands and its history, undo and redo commands against a fixture
 * file. The tests check that each edit is recorded and that undo and redo restore exact file
 * bytes. They also check that an undo which cannot be exact is refused without writing, and that
 * the history is shared with an in-process EditSession. Each test gets its own state folder
 * through XDG_STATE_HOME.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "session/EditSession.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// klztool runs with a state folder of the test's own, which this process
// shares for its own edit sessions.
class KlztoolHistory : public testing::Test {
protected:
    void SetUp() override {
        // WriteTempFile({}) is called only to get a temporary folder to put the state folder in.
        // The setenv call points this process's own EditSession at the same folder that run passes
        // to the tool.
        state = (std::filesystem::path(test::WriteTempFile({})).parent_path() / "state").string();
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        path = test::WriteTempFile(test::BuildFile(test::EveryKindInCellOne()));
    }
    test::ToolResult run(std::vector<std::string> args) { return test::RunTool(args, {{"XDG_STATE_HOME", state}}); }
    std::string state, path;
};

TEST_F(KlztoolHistory, EveryWriterRecordsItsEditAndUndoAndRedoWalkThemExactly) {
    // states collects the file bytes after each step: the original, then after delete, restore,
    // add-cube and set-size-limit.
    std::vector<Bytes> states{test::ReadFile(path)};
    const test::ToolResult deleted = run({"delete", path, "5", "5", "Cube", "1"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(deleted.err, "");
    states.push_back(test::ReadFile(path));
    // The undo line that delete prints still works, and is an edit of its own.
    const std::string undoLine = deleted.out.substr(deleted.out.find("undo: klztool ") + 14);
    std::vector<std::string> restore;
    for (std::size_t at = 0, end; at < undoLine.size(); at = end + 1) {
        end = undoLine.find_first_of(" \n", at);
        restore.push_back(undoLine.substr(at, end - at));
    }
    ASSERT_EQ(run(restore).exitCode, 0);
    // Restoring brings back the original bytes but is recorded as an edit of its own, so history
    // lists four edits.
    EXPECT_EQ(test::ReadFile(path), states[0]);
    states.push_back(test::ReadFile(path));
    ASSERT_EQ(
        run({"add-cube", path, "--center", "5,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3"}).exitCode, 0);
    states.push_back(test::ReadFile(path));
    ASSERT_EQ(run({"set-size-limit", path, "12.5"}).exitCode, 0);
    states.push_back(test::ReadFile(path));

    const test::ToolResult listed = run({"history", path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    for (const char* what : {"done    Blank Cube record 0", "done    Restore Cube record 0",
                             "done    Create cube \"ab1\" in 1 cell", "done    Set the size limit to \"12.5\""})
        EXPECT_NE(listed.out.find(what), std::string::npos) << what << " in\n" << listed.out;
    // 18 is the length of ": 4 edits, 4 done" plus its line feed.
    EXPECT_EQ(listed.out.substr(0, path.size() + 18), path + ": 4 edits, 4 done\n");

    // Three undos run newest first, starting from edit 4, and leave only edit 1 done, so the file
    // is back to its bytes after delete.
    const test::ToolResult undone = run({"undo", path, "--steps", "3", "--json"});
    ASSERT_EQ(undone.exitCode, 0) << undone.err;
    const auto json = test::JsonBody(undone);
    ASSERT_EQ(json["undone"].size(), 3u);
    EXPECT_EQ(json["undone"][0]["number"], 4);
    EXPECT_EQ(json["undone"][0]["what"], "Set the size limit to \"12.5\"");
    EXPECT_EQ(json["done"], 1);
    EXPECT_EQ(test::ReadFile(path), states[1]);
    const test::ToolResult one = run({"undo", path});
    EXPECT_EQ(one.out, "undid 1: Blank Cube record 0\n");
    EXPECT_EQ(test::ReadFile(path), states[0]);

    // With everything undone, there is nothing to undo and edit 1 is next to redo; entries[2] is
    // the add-cube edit, whose command inputs the history keeps.
    const auto history = test::JsonBody(run({"history", path, "--json"}));
    EXPECT_EQ(history["done"], 0);
    EXPECT_EQ(history["undo"], nullptr);
    EXPECT_EQ(history["redo"]["number"], 1);
    EXPECT_EQ(history["redo"]["refusal"], nullptr);
    EXPECT_EQ(history["entries"][2]["inputs"]["op"], "add-cube");
    EXPECT_EQ(history["entries"][2]["inputs"]["name"], "ab");

    ASSERT_EQ(run({"redo", path, "--steps", "4"}).exitCode, 0);
    EXPECT_EQ(test::ReadFile(path), states.back());
}

TEST_F(KlztoolHistory, RefusesAnUndoThatCannotBeExactAndWritesNothing) {
    // Each refused undo exits 1 and leaves the file as it was: with no edits, with more steps than
    // edits, or after the file was changed outside the history. Zero steps is a usage error
    // instead.
    const test::ToolResult none = run({"undo", path});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "klztool: " + path + " has 0 edits to undo; nothing was undone\n");
    ASSERT_EQ(run({"set-size-limit", path, "3"}).exitCode, 0);
    const test::ToolResult many = run({"undo", path, "--steps", "2"});
    EXPECT_EQ(many.exitCode, 1);
    EXPECT_EQ(many.err, "klztool: " + path + " has 1 edit to undo, not 2; nothing was undone\n");
    test::ChangeBehindOurBack(path);
    const Bytes changed = test::ReadFile(path);
    const test::ToolResult refused = run({"undo", path});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "klztool: " + path + " was changed by another program since this edit; nothing was undone\n");
    EXPECT_EQ(test::ReadFile(path), changed);
    const test::ToolResult listed = run({"history", path});
    EXPECT_NE(listed.out.find("undo: " + path + " was changed by another program"), std::string::npos) << listed.out;
    EXPECT_EQ(run({"undo", path, "--steps", "0"}).exitCode, 2); // a usage error
}

// What the editor's session did, klztool takes back, and the other way round.
TEST_F(KlztoolHistory, SharesTheHistoryWithTheEditSession) {
    const Bytes start = test::ReadFile(path);
    EditSession session;
    session.open(path);
    session.insertCube({5, 1, 5, 4, 2, 4, {}, 3}, "crate");
    const Bytes inserted = test::ReadFile(path);
    ASSERT_EQ(run({"undo", path}).exitCode, 0);
    EXPECT_EQ(test::ReadFile(path), start);
    // The session notices the tool's undo on disk and reloads before redoing; its redo uses the
    // shared history, so the inserted bytes come back.
    EXPECT_FALSE(session.unchangedOnDisk());
    session.reload();
    session.redo();
    EXPECT_EQ(test::ReadFile(path), inserted);
    EXPECT_EQ(session.file()->CubeCount, 2);
}

} // namespace
} // namespace velkar
