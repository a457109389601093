/*
 * Blanks or writes back the object record behind one search result entry, patching the file in
 * place. Both first check that the entry exists and that its record lies wholly inside its kind's
 * section. Each then writes through WriteInPlace against the file's stamp and stores the returned
 * stamp, so the next edit is checked against this write.
 */
#include "search/ClipEditor.h"

#include <string>

#include "base/IndexError.h"
#include "model/FormatError.h"
#include "storage/InPlaceWrite.h"

namespace velkar {
namespace {

const ResultEntry& EntryAt(const ResultList& list, std::size_t index) {
    // The message numbers entries from 1, as the list is shown, while index is 0-based.
    if (index >= list.Entries.size())
        throw IndexError("there is no entry " + std::to_string(index + 1) + " in the " +
                         std::string(layout::Info(list.Kind).name) + " list");
    return list.Entries[index];
}

// A record that reaches past its section overlaps whatever follows it (the
// next section, or the cell grid's counts); writing it would damage that.
void RequireInsideSection(const CollisionFile& file, const ResultList& list, std::size_t index,
                          const ResultEntry& entry, const char* what) {
    if (RecordInSection(file, list.Kind, entry.RecordOffset)) return;
    const layout::KindInfo& info = layout::Info(list.Kind);
    throw FileError("cannot " + std::string(what) + " entry " + std::to_string(index + 1) + " of the " +
                    std::string(info.name) + " list: its record (at offset " + std::to_string(entry.RecordOffset) +
                    " of the section) does not lie inside the " + std::string(info.name) + " section of " +
                    std::to_string(file.Count(list.Kind)) + " records (" +
                    std::to_string(static_cast<std::int64_t>(file.Count(list.Kind)) * info.recordSize) +
                    " bytes), so writing it would change what follows the section; nothing was written");
}

} // namespace

void DeleteClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs) {
    const ResultEntry& entry = EntryAt(list, index);
    RequireInsideSection(file, list, index, entry, "blank");
    const layout::KindInfo& info = layout::Info(list.Kind);
    std::vector<Patch> patches;
    // One zero patch per cleared stretch of the kind. Bytes outside those stretches keep their
    // values.
    for (int s = 0; s < info.clearedCount; ++s) {
        const layout::ByteStretch& stretch = info.cleared[s];
        // Stretch bounds are inclusive, so first 8 and last 15 give 8 zero bytes starting at
        // FileOffset + 8.
        patches.push_back({entry.FileOffset + stretch.first,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(stretch.last - stretch.first + 1), 0)});
    }
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, patches, fs);
}

void RestoreClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs) {
    const ResultEntry& entry = EntryAt(list, index);
    RequireInsideSection(file, list, index, entry, "write back");
    // Backup is the whole record as the search read it, so every byte of the record is written
    // back, not only the cleared ranges.
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, entry.FileOffset, entry.Backup, fs);
}

} // namespace velkar
