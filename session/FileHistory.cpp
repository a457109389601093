/*
 * Undoes and redoes the edits kept in a file's stored history, and adds new edits to it. Move
 * locks the history store, loads it, and checks that the steps exist, that the file on disk has
 * the stamp the next edit expects, and that each further step's stamps chain. It then loads every
 * step's splices, writes the steps one by one through WriteMove, and restamps the neighbouring
 * entries so that the chain stays linked. HistoryRecording holds the lock and the loaded history
 * from its construction until commit.
 */
#include "session/FileHistory.h"

#include "insert/InsertionUndo.h"
#include "model/FormatError.h"
#include "session/HistoryReader.h"
#include "storage/FileError.h"
#include "storage/SplicedWrite.h"

namespace velkar {
namespace {

// Writes the inverse of `splices` into the file at `path`, stamped `expected`, as WriteSplices writes.
FileStamp WriteInverse(const std::string& path, const FileStamp& expected, SpliceList& splices, FileSystem& fs) {
    // Inverted where they lie, and back again: a change holds hundreds of
    // thousands of splices, each with its bytes.
    InvertSplicesInPlace(splices);
    FileStamp now;
    try {
        now = WriteSplices(path, expected, splices, fs);
    } catch (...) {
        // Inverting back before rethrowing leaves the entry's splices in their recorded direction,
        // so a later save or retry still sees the edit as it was made.
        InvertSplicesInPlace(splices);
        throw;
    }
    InvertSplicesInPlace(splices);
    return now;
}

// Makes edit `e` again in the file at `path` (`redo`) or takes it back;
// returns the file's new stamp.
FileStamp WriteMove(const std::string& path, HistoryEntry& e, bool redo, FileSystem& fs) {
    // Redo starts from the state the edit was made on (`before`); undo starts from the state it
    // left (`after`), and for an insertion it also passes the length the file had before.
    if (redo)
        return e.insertion ? RedoInsertion(path, e.before, *e.insertion, fs)
                           : WriteSplices(path, e.before, e.splices, fs);
    return e.insertion ? UndoInsertion(path, e.after, *e.insertion, e.before.size, fs)
                       : WriteInverse(path, e.after, e.splices, fs);
}

std::string Undone(bool redo) { return redo ? "nothing was redone" : "nothing was undone"; }

// Checks that `steps` moves can go ahead on the file as it is now, throwing
// as UndoEdits says when they cannot.
void RequireMoves(const EditHistory& history, bool redo, std::size_t steps, const FileStamp& current,
                  const std::string& shown) {
    // With 5 entries and done 3, redo has 2 moves available and undo has 3. A request for 0 steps
    // is refused as well.
    const std::size_t available = redo ? history.entries.size() - history.done : history.done;
    const char* kind = redo ? "undone edit" : "edit";
    if (steps == 0 || steps > available)
        throw FormatError(ErrorKind::InputRefused,
                          shown + " has " + std::to_string(available) + " " + kind + (available == 1 ? "" : "s") +
                              " to " + (redo ? "redo" : "undo") +
                              (steps > available && available > 0 ? ", not " + std::to_string(steps) : "") + "; " +
                              Undone(redo));
    // Only the first step is compared with the disk; the loop below checks that each further step
    // starts where the one before ended.
    if (const HistoryOffer offer = NextMove(history, redo, current, shown); offer.refusal)
        throw FileChangedError(*offer.refusal);
    // Each further step starts from the state the one before leaves.
    for (std::size_t s = 1; s < steps; ++s) {
        // Undoing with done 3 and s 1 gives i 1, which checks that entries[1].after equals
        // entries[2].before.
        const std::size_t i = redo ? history.done + s : history.done - 1 - s;
        const bool linked = redo ? history.entries[i - 1].after == history.entries[i].before
                                 : history.entries[i].after == history.entries[i + 1].before;
        if (!linked)
            throw FileChangedError(shown + " was changed by another program between edits " + std::to_string(i + 1) +
                                   " and " + std::to_string(i + 2) + " of its history; " + Undone(redo));
    }
}

HistoryMove Move(const std::string& path, const std::string& shown, std::size_t steps, bool redo, FileSystem& fs) {
    const HistoryStore store(path);
    const std::unique_ptr<LockFile> lock = store.lock();
    HistoryMove move;
    EditHistory history = store.load(move.warning);
    RequireMoves(history, redo, steps, CurrentStamp(path, fs), shown);
    // Every step's splices are loaded before anything is written, so a damaged history fails with
    // the file untouched.
    for (std::size_t s = 0; s < steps; ++s) {
        HistoryEntry& e = history.entries[redo ? history.done + s : history.done - 1 - s];
        try {
            store.loadSplices(e);
        } catch (const HistoryDamaged& damaged) {
            throw FileError(std::string(damaged.what()) + "; " + Undone(redo));
        }
    }
    try {
        for (std::size_t s = 0; s < steps; ++s) {
            // `done` moves after each step, so the index is taken from it again rather than from
            // s.
            const std::size_t i = redo ? history.done : history.done - 1;
            HistoryEntry& e = history.entries[i];
            if (redo) {
                const FileStamp now = WriteMove(path, e, redo, fs);
                // A redo must leave the file at the length the edit first left it at; a different
                // size is reported as a failure.
                if (now.size != e.after.size)
                    throw FileError("redoing \"" + e.what + "\" left " + shown + " with " + std::to_string(now.size) +
                                    " bytes, not the " + std::to_string(e.after.size) + " the edit left");
                // The next undone edit starts from this state, now stamped anew.
                if (i + 1 < history.entries.size() && history.entries[i + 1].before == e.after)
                    history.entries[i + 1].before = now;
                e.after = now;
                ++history.done;
            } else {
                const FileStamp now = WriteMove(path, e, redo, fs);
                // Undoing restamps the previous edit's `after` when it matched this edit's
                // `before`, so a later undo of that edit still finds a linked chain.
                if (i > 0 && history.entries[i - 1].after == e.before) history.entries[i - 1].after = now;
                e.before = now;
                --history.done;
            }
            move.steps.push_back({i + 1, e.what});
            move.stamp = redo ? e.after : e.before;
        }
    } catch (...) {
        // The steps that were written stay recorded.
        if (!move.steps.empty()) store.save(history);
        throw;
    }
    store.save(history);
    move.done = history.done;
    move.entries = history.entries.size();
    return move;
}

} // namespace

HistoryOffer NextMove(const EditHistory& history, bool redo, const FileStamp& current, const std::string& shown) {
    HistoryOffer offer;
    // With nothing to move, the offer has no entry and no refusal.
    if (redo ? history.done >= history.entries.size() : history.done == 0) return offer;
    offer.entry = &history.entries[redo ? history.done : history.done - 1];
    const FileStamp& expected = redo ? offer.entry->before : offer.entry->after;
    if (!(current == expected))
        offer.refusal = shown + " was changed by another program since " +
                        (redo ? "this edit was undone; " : "this edit; ") + Undone(redo);
    return offer;
}

HistoryMove UndoEdits(const std::string& path, const std::string& shown, std::size_t steps, FileSystem& fs) {
    return Move(path, shown, steps, false, fs);
}

HistoryMove RedoEdits(const std::string& path, const std::string& shown, std::size_t steps, FileSystem& fs) {
    return Move(path, shown, steps, true, fs);
}

// When the lock or the load fails, history_ stays empty, so commit records nothing, and the
// warning says why.
HistoryRecording::HistoryRecording(const std::string& path) : store_(path) {
    try {
        lock_ = store_.lock();
        history_ = store_.load(warning_);
    } catch (const std::exception& e) {
        warning_ = std::string("the edit history cannot be kept: ") + e.what();
        lock_.reset();
    }
}

HistoryRecording::~HistoryRecording() = default;

void HistoryRecording::commit(HistoryEntry entry) {
    if (!history_) return;
    try {
        // Dropping the entries past `done` discards every undone edit, so a new edit ends the redo
        // chain.
        history_->entries.resize(history_->done);
        history_->entries.push_back(std::move(entry));
        history_->done = history_->entries.size();
        store_.save(*history_);
    } catch (const std::exception& e) {
        warning_ = std::string("the edit was made, but it could not be added to its history: ") + e.what();
    }
    // Releasing the history and the lock after one commit makes any later commit on this object do
    // nothing.
    history_.reset();
    lock_.reset();
}

} // namespace velkar
