/*
 * Puts a blanked record's saved bytes back at its place in the file, and only while the record on
 * disk is still blank in its kind's cleared stretches and equal to the saved bytes everywhere
 * else. RestoreRecord turns a 0-based index into an offset relative to the section and hands over
 * to RestoreRecordAt. RestoreRecordAt checks the file's stamp, reads the current bytes, puts them
 * through RestoreRefusal and only then writes in place. The stamp that the write returns is stored
 * back into the CollisionFile, so a later write through the same object is checked against the
 * file as this one left it.
 */
#include "search/RecordRestore.h"

#include <algorithm>

#include "model/FormatError.h"
#include "storage/FileStamp.h"
#include "storage/InPlaceWrite.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

bool OnRecordBoundary(layout::CollisionKind kind, std::int64_t recordOffset) {
    // Example: if a kind's records were 20 bytes long, offset 60 would be on a boundary and 62
    // would not.
    return recordOffset % layout::Info(kind).recordSize == 0;
}

std::optional<std::string> RestoreRefusal(layout::CollisionKind kind, std::span<const std::uint8_t> current,
                                          std::span<const std::uint8_t> saved) {
    const layout::KindInfo& info = layout::Info(kind);
    const auto size = static_cast<std::size_t>(info.recordSize);
    // The lengths are checked first, so that the loop below can index `current` and `saved` at the
    // same byte positions.
    if (saved.size() != size)
        return "the saved bytes are " + std::to_string(saved.size()) + " long, but a " + std::string(info.name) +
               " record is " + std::to_string(size);
    if (current.size() != size) return "the record could not be read whole";
    // Each byte is counted as cleared when any of the kind's stretches covers it, both ends
    // included. Cleared bytes must now be zero, and all other bytes must match `saved`. Example:
    // with a stretch 4..7, a nonzero byte 5 refuses as "no longer blank", and a differing byte 2
    // refuses as another record. The first offending byte decides the message.
    for (std::size_t b = 0; b < size; ++b) {
        bool cleared = false;
        for (int s = 0; s < info.clearedCount; ++s)
            cleared = cleared || (static_cast<std::int32_t>(b) >= info.cleared[s].first &&
                                  static_cast<std::int32_t>(b) <= info.cleared[s].last);
        if (cleared && current[b] != 0)
            return "the record is no longer blank (byte " + std::to_string(b) + " is not zero)";
        if (!cleared && current[b] != saved[b])
            return "the record's byte " + std::to_string(b) +
                   ", which blanking leaves alone, differs from the saved bytes";
    }
    return std::nullopt;
}

RestoredRecord RestoreRecord(CollisionFile& file, layout::CollisionKind kind, std::int64_t index,
                             std::span<const std::uint8_t> saved, FileSystem& fs) {
    const layout::KindInfo& info = layout::Info(kind);
    // The index is checked before it is multiplied into an offset, so an index outside the section
    // reads nothing and writes nothing.
    if (index < 0 || index >= file.Count(kind))
        throw FormatError(ErrorKind::InputRefused,
                          "the " + std::string(info.name) + " section holds " + std::to_string(file.Count(kind)) +
                              " records, so there is no record " + std::to_string(index) + "; nothing was written");
    return RestoreRecordAt(file, kind, index * info.recordSize, saved,
                           std::string(info.name) + " record " + std::to_string(index), fs);
}

RestoredRecord RestoreRecordAt(CollisionFile& file, layout::CollisionKind kind, std::int64_t recordOffset,
                               std::span<const std::uint8_t> saved, const std::string& what, FileSystem& fs) {
    const layout::KindInfo& info = layout::Info(kind);
    // `fileOffset` is absolute: the section's start plus `recordOffset`. `before` is sized to one
    // record so that the read below fills it.
    RestoredRecord restored{file.SectionStart(kind) + recordOffset,
                            std::vector<std::uint8_t>(static_cast<std::size_t>(info.recordSize))};
    // Only the end of the file bounds the record here, not the end of its section.
    if (recordOffset < 0 || restored.fileOffset + info.recordSize > file.FileSize)
        throw FormatError(ErrorKind::PastEnd, what + " reaches past the end of the file; nothing was written");
    {
        ReadOnlyFile in(file.FilePath, fs);
        // A stamp that differs from the one the file was loaded with stops the restore before any
        // byte is read.
        RequireUnchanged(StampOf(in.status()), file.Stamp, file.FilePath);
        in.read(restored.before.data(), restored.before.size(), restored.fileOffset);
    }
    if (auto why = RestoreRefusal(kind, restored.before, saved))
        throw FormatError(ErrorKind::InputRefused, "cannot restore " + what + ": " + *why + "; nothing was written");
    // The expected stamp goes in and the new one comes back, so `file` stays current for the next
    // write.
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, restored.fileOffset, saved, fs);
    return restored;
}

} // namespace velkar
