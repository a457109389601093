#pragma once
// Putting a blanked record's bytes back by its kind and index, only while the
// record is still as "Delete collision" left it. Shared by klztool restore
// and the window's record of blanked records.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/CollisionFile.h"
#include "storage/FileSystem.h"

namespace velkar {

// True when `recordOffset` is a whole number of `kind`'s records.
bool OnRecordBoundary(layout::CollisionKind kind, std::int64_t recordOffset);

// Why the record of `kind` whose bytes are now `current` cannot take `saved`
// back, or nothing when it can: `saved` is not one record long, the record is
// not all zero in its kind's cleared range, or it differs from `saved`
// outside that range (so it is not the record that was blanked).
std::optional<std::string> RestoreRefusal(layout::CollisionKind kind, std::span<const std::uint8_t> current,
                                          std::span<const std::uint8_t> saved);

struct RestoredRecord {
    std::int64_t fileOffset;          // where the record lies
    std::vector<std::uint8_t> before; // its bytes before the restore
};

// Writes `saved` over record `index` (0-based) of `kind`'s section after
// checking it with RestoreRefusal; records the file's new stamp in `file`.
// Throws FormatError, writing nothing, when the index lies outside the
// section or the check refuses; FileError, with the file unchanged, when the
// file changed on disk since it was loaded or a file operation fails.
RestoredRecord RestoreRecord(CollisionFile& file, layout::CollisionKind kind, std::int64_t index,
                             std::span<const std::uint8_t> saved, FileSystem& fs = SystemFileSystem());

// As RestoreRecord, for the record of `kind` at `recordOffset` relative to its
// section, which need not lie on a record boundary; `what` names the record
// in messages ("Cube record 3"). Throws FormatError, writing nothing, when the
// record reaches past the end of the file or the check refuses; fails as
// RestoreRecord otherwise.
RestoredRecord RestoreRecordAt(CollisionFile& file, layout::CollisionKind kind, std::int64_t recordOffset,
                               std::span<const std::uint8_t> saved, const std::string& what,
                               FileSystem& fs = SystemFileSystem());

} // namespace velkar
