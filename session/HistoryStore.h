#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "session/HistoryEntry.h"
#include "storage/LockFile.h"
#include "storage/StateFolder.h"

namespace velkar {

// How much history one file keeps; the oldest entries go first.
inline constexpr std::size_t kHistoryEntries = 200;
inline constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

// Where the history of one level file lives: "<folder>/<hash of the
// resolved path>.history", with the path inside, each edit's change in a
// "<hash>.<random>.change" file beside it, and a lock file beside them
// that every writer of the level file holds from before its write until the
// history is saved, so that processes editing one file keep one history.
class HistoryStore {
public:
    // The store for the level file at `path`, in `folder` (the state folder
    // by default; empty: no store, and every call but load throws FileError).
    explicit HistoryStore(const std::string& path, std::string folder = StateFolder());

    // The level file's resolved path, which keys the history.
    const std::string& levelPath() const { return levelPath_; }
    // The history file's path.
    const std::string& historyPath() const { return historyPath_; }

    // Creates the folder when missing and takes the lock. Throws FileError
    // when either fails.
    std::unique_ptr<LockFile> lock() const;
    // The stored history; an empty one for levelPath() when there is none.
    // A history file that cannot be read or trusted (torn, damaged, of
    // another version or another file) gives an empty history too, and
    // `warning` says why.
    EditHistory load(std::optional<std::string>& warning) const;
    // Bounds `history` (kHistoryEntries, kHistoryBytes, oldest first) and
    // writes it durably. Call with the lock held. Throws FileError when it
    // cannot be written; the old history file stays then.
    void save(EditHistory& history) const;
    // Reads `entry`'s change from its file beside the history, when it is not
    // in memory yet. Throws HistoryDamaged when the file is missing, cut
    // short or not the one the entry names.
    void loadSplices(HistoryEntry& entry) const;

private:
    // Removes the change files of this level file that no entry of `history` names.
    void RemoveUnnamedChanges(const EditHistory& history) const;

    std::string levelPath_;
    std::string folder_;
    std::string historyPath_;
};

// Drops `history`'s oldest entries until it keeps at most `entries` of them
// and `bytes` of storedSize(); done counts the dropped ones out.
void BoundHistory(EditHistory& history, std::size_t entries = kHistoryEntries, std::size_t bytes = kHistoryBytes);

} // namespace velkar
