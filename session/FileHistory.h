#pragma once
// Undoing and redoing the edits of a file from its stored history, with or
// without an edit session open on it.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/HistoryEntry.h"
#include "session/HistoryStore.h"
#include "storage/FileSystem.h"

namespace velkar {

// One edit undone or redone.
struct HistoryStep {
    std::size_t number = 0; // its place in the history, from 1
    std::string what;
};

// What an undo or a redo did.
struct HistoryMove {
    std::vector<HistoryStep> steps;     // in the order they were made
    FileStamp stamp;                    // the file's stamp afterwards
    std::size_t done = 0;               // how many entries are in the file now
    std::size_t entries = 0;            // how many the history holds
    std::optional<std::string> warning; // why the stored history was not used, when it was not
};

// Whether the next undo (or redo) can go ahead on the file as it is now:
// the entry it would take back (or make again), or why not.
struct HistoryOffer {
    const HistoryEntry* entry = nullptr; // null when there is none
    std::optional<std::string> refusal;  // why it cannot go ahead now
};

// The offer of `history` for an undo (`redo` false) or a redo, on the file
// whose stamp is now `current`; `shown` names the file in the refusal.
HistoryOffer NextMove(const EditHistory& history, bool redo, const FileStamp& current, const std::string& shown);

// Undoes the last `steps` done edits of the file at `path` (named `shown` in
// messages), each by writing its exact inverse (WriteSplices), under the
// history's lock. Throws FormatError (InputRefused), writing nothing, when
// the history holds fewer done edits; FileChangedError, writing nothing,
// when the file is not the state the last edit left ("tree.klz was changed
// by another program since this edit; nothing was undone") or the edits do
// not follow one another; FileError when the history's lock cannot be taken
// or a write fails, the steps before it kept and recorded.
HistoryMove UndoEdits(const std::string& path, const std::string& shown, std::size_t steps,
                      FileSystem& fs = SystemFileSystem());

// Makes the next `steps` undone edits again, as UndoEdits undoes them; each
// must reach the size the edit left. Throws as UndoEdits.
HistoryMove RedoEdits(const std::string& path, const std::string& shown, std::size_t steps,
                      FileSystem& fs = SystemFileSystem());

// Records one edit in the history of a file: holds the history's lock from
// its making, before the edit is written, until commit() has saved it.
// Never throws: a history that cannot be locked, read or saved leaves the
// edit unrecorded, and warning() says why.
class HistoryRecording {
public:
    explicit HistoryRecording(const std::string& path);
    ~HistoryRecording();
    HistoryRecording(const HistoryRecording&) = delete;
    HistoryRecording& operator=(const HistoryRecording&) = delete;

    // Adds `entry` after the done entries, dropping those that were undone,
    // and saves the history; then lets the lock go.
    void commit(HistoryEntry entry);
    const std::optional<std::string>& warning() const { return warning_; }

private:
    HistoryStore store_;
    std::unique_ptr<LockFile> lock_;
    std::optional<EditHistory> history_;
    std::optional<std::string> warning_;
};

} // namespace velkar
