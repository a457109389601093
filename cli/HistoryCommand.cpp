/*
 * Lists a file's edit history and undoes or redoes its edits, either as text or as one JSON line.
 * RunHistory loads the stored history, warns on stderr about any problem with it, and takes the
 * file's current stamp. It then asks NextMove for the next undo and redo, and prints each entry
 * with whether it is done and any reason a move is refused. RunUndo and RunRedo share RunMove,
 * which parses the step count, applies UndoEdits or RedoEdits, and prints each step that moved.
 * Any warning goes to err before anything is written to out.
 */
#include <ctime>
#include <limits>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "session/FileHistory.h"

namespace velkar::cli {
namespace {

// `seconds` since 1970 as "2026-12-13 14:02:11" in local time, or as
// "2026-12-13T14:02:11Z" in UTC for JSON.
std::string TimeText(std::int64_t seconds, bool utc) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r and localtime_r return null when the seconds cannot be broken into a calendar time,
    // and such an entry then shows its time as "?".
    if (!(utc ? ::gmtime_r(&t, &parts) : ::localtime_r(&t, &parts))) return "?";
    char text[32];
    // For a four-digit year, 32 bytes hold either format's 19 or 20 characters plus the
    // terminator.
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// The entry's inputs as JSON; the text itself when it does not read as JSON.
Json InputsJson(const std::string& inputs) {
    // With exceptions off (the third argument), malformed text gives a discarded value instead of
    // throwing, so inputs stored as plain text still print, as a JSON string.
    Json parsed = Json::parse(inputs, nullptr, false);
    if (parsed.is_discarded()) return inputs;
    return parsed;
}

// The next undo or redo: null when there is none, else its number, what it
// is and why it cannot go ahead now (null when it can).
Json MoveJson(const EditHistory& history, const HistoryOffer& offer) {
    if (!offer.entry) return nullptr;
    Json json = Json::object();
    // The entry pointer minus the first entry gives its zero-based index, and adding 1 gives the
    // listing's one-based number: the third entry gives 2 + 1 = 3.
    json["number"] = static_cast<std::int64_t>(offer.entry - history.entries.data()) + 1;
    json["what"] = offer.entry->what;
    json["refusal"] = offer.refusal ? Json(*offer.refusal) : Json(nullptr);
    return json;
}

std::size_t StepsArgument(const std::string& text) {
    // The range passed is 1 to the largest 32-bit int, so zero steps lies outside it.
    return static_cast<std::size_t>(IntegerArgument("--steps", text, 1, std::numeric_limits<std::int32_t>::max()));
}

int RunMove(const HistoryMoveOptions& options, bool redo, std::ostream& out, std::ostream& err) {
    RequireFileToWrite(options.file);
    const std::size_t steps = StepsArgument(options.steps);
    const HistoryMove move = redo ? RedoEdits(options.file, options.file, steps)
                                  : UndoEdits(options.file, options.file, steps);
    // The warning is written before any report of the steps.
    WarnAboutHistory(move.warning, err);
    if (options.json) {
        Json steps = Json::array();
        for (const HistoryStep& s : move.steps)
            steps.push_back(Json::object({{"number", static_cast<std::int64_t>(s.number)}, {"what", s.what}}));
        Json json = FileJson(options.file);
        // The key names the direction, so a reader can tell an undo report from a redo report.
        json[redo ? "redone" : "undone"] = std::move(steps);
        json["done"] = static_cast<std::int64_t>(move.done);
        json["entries"] = static_cast<std::int64_t>(move.entries);
        out << DumpJson(json);
        return kExitOk;
    }
    // One line per step moved; when no step moved, nothing is printed.
    for (const HistoryStep& s : move.steps)
        out << (redo ? "redid " : "undid ") << s.number << ": " << EscapeControls(s.what) << '\n';
    return kExitOk;
}

} // namespace

int RunHistory(const HistoryOptions& options, std::ostream& out, std::ostream& err) {
    RequireFileToWrite(options.file);
    const HistoryStore store(options.file);
    std::optional<std::string> warning;
    const EditHistory history = store.load(warning);
    WarnAboutHistory(warning, err);
    // If CurrentStamp throws, `now` stays default-constructed, and NextMove judges both moves
    // against that.
    FileStamp now;
    try {
        now = CurrentStamp(options.file);
    } catch (const FileError&) {
        // A file that cannot be read is no state an entry names: nothing can be undone.
    }
    // The flag matches RunMove's: false asks for the next undo, true for the next redo.
    const HistoryOffer undo = NextMove(history, false, now, options.file);
    const HistoryOffer redo = NextMove(history, true, now, options.file);
    if (options.json) {
        Json entries = Json::array();
        for (std::size_t i = 0; i < history.entries.size(); ++i) {
            const HistoryEntry& e = history.entries[i];
            Json entry = Json::object();
            entry["number"] = static_cast<std::int64_t>(i) + 1;
            // JSON gets UTC with a trailing Z, while the text listing below uses local time.
            entry["time"] = TimeText(e.time, true);
            entry["what"] = e.what;
            entry["inputs"] = InputsJson(e.inputs);
            // An entry is done when its index is below history.done: with 5 entries and done at 3,
            // entries 1 to 3 are done and 4 and 5 are undone.
            entry["done"] = i < history.done;
            entry["size_before"] = e.before.size;
            entry["size_after"] = e.after.size;
            entry["bytes"] = static_cast<std::int64_t>(e.storedSize());
            entries.push_back(std::move(entry));
        }
        Json json = FileJson(options.file);
        json["history_file"] = store.historyPath();
        json["done"] = static_cast<std::int64_t>(history.done);
        json["entries"] = std::move(entries);
        json["undo"] = MoveJson(history, undo);
        json["redo"] = MoveJson(history, redo);
        out << DumpJson(json);
        return kExitOk;
    }
    const std::string shown = EscapeControls(options.file);
    if (history.entries.empty()) {
        out << shown << ": no edits in its history\n";
        return kExitOk;
    }
    // The count says "edit" for one entry and "edits" otherwise, for example "3 edits, 2 done".
    out << shown << ": " << history.entries.size() << (history.entries.size() == 1 ? " edit, " : " edits, ")
        << history.done << " done\n";
    for (std::size_t i = 0; i < history.entries.size(); ++i) {
        const HistoryEntry& e = history.entries[i];
        out << "  " << i + 1 << "  " << TimeText(e.time, false) << "  " << (i < history.done ? "done  " : "undone")
            << "  " << EscapeControls(e.what) << '\n';
    }
    // A line is printed only for a move that exists but is refused; a move that may go ahead, or
    // no move at all, prints nothing.
    for (const auto& [offer, name] : {std::pair{&undo, "undo"}, std::pair{&redo, "redo"}})
        if (offer->entry && offer->refusal) out << name << ": " << EscapeControls(*offer->refusal) << '\n';
    return kExitOk;
}

int RunUndo(const HistoryMoveOptions& options, std::ostream& out, std::ostream& err) {
    return RunMove(options, false, out, err);
}

int RunRedo(const HistoryMoveOptions& options, std::ostream& out, std::ostream& err) {
    return RunMove(options, true, out, err);
}

} // namespace velkar::cli
