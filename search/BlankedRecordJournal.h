#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/CollisionFile.h"
#include "search/ListedEntry.h"
#include "storage/FileSystem.h"

namespace velkar {

// A record that "Delete collision" blanked, with its bytes from before.
struct BlankedRecord {
    layout::CollisionKind Kind;
    std::uint32_t RecordOffset;         // relative to the kind's section
    std::vector<std::uint8_t> Original; // the whole record before it was blanked
    std::optional<ListedEntry> Listed;  // the search entry it was blanked from, when one

    // The record's 0-based index in its section; nothing when it does not lie
    // on a record boundary.
    std::optional<std::int64_t> Index() const;
    // The object whose name the record names (ObjectNames index), read from
    // Original; nothing for a kind whose record ties no object to itself.
    std::optional<std::int32_t> ObjectIndex() const;
    // The record for people: "Cube record 3" (or "... at section offset 7").
    std::string Name() const;
};

// An entry that could no longer be kept, and why.
struct DroppedRecord {
    BlankedRecord Record;
    std::string Why;
};

// True when `bytes` (one record of `kind`) are all zero in the kind's cleared
// range, as "Delete collision" leaves a record.
bool IsBlanked(layout::CollisionKind kind, std::span<const std::uint8_t> bytes);

// The original bytes of every record blanked in the file at one path, so
// that a blanking can be undone for as long as the record stays as it was
// left, whatever searches came between.
class BlankedRecordJournal {
public:
    // The path of the file the entries belong to; empty at first.
    const std::string& filePath() const { return path_; }
    // Forgets every entry and starts over for the file at `path`.
    void startFile(const std::string& path);

    // Notes that the record of `kind` at `recordOffset` was blanked over
    // `original`, from the search entry `listed` when there was one. An
    // earlier entry for the same record keeps its bytes and its listing; an
    // `original` that was blank already brings nothing back and is not kept.
    void remember(layout::CollisionKind kind, std::uint32_t recordOffset, std::span<const std::uint8_t> original,
                  std::optional<ListedEntry> listed = std::nullopt);
    // The entry for that record, or null.
    const BlankedRecord* find(layout::CollisionKind kind, std::uint32_t recordOffset) const;
    void forget(layout::CollisionKind kind, std::uint32_t recordOffset);
    // Every entry, in the order the records were blanked.
    const std::vector<BlankedRecord>& records() const { return records_; }

    // Keeps the entries whose record in `file` (loaded from filePath()) is
    // still blank where it was blanked and unchanged elsewhere; forgets
    // quietly those whose record holds its old bytes again; returns the
    // others, which are forgotten. Throws FileError, keeping every entry, when
    // the file cannot be read.
    std::vector<DroppedRecord> keepStillBlank(const CollisionFile& file, FileSystem& fs = SystemFileSystem());

    // Writes the entry's original bytes back (RestoreRecordAt) and forgets it.
    // Throws as RestoreRecordAt; an entry whose record is no longer blank is
    // forgotten then too, since it can never be restored.
    void restore(CollisionFile& file, layout::CollisionKind kind, std::uint32_t recordOffset,
                 FileSystem& fs = SystemFileSystem());

private:
    std::string path_;
    std::vector<BlankedRecord> records_;
};

} // namespace velkar
