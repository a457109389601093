#include "search/ClipEditor.h"

#include <string>

#include "model/InPlaceWrite.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

const ResultEntry& EntryAt(const ResultList& list, std::size_t index) {
    if (index >= list.Entries.size())
        throw FileError("there is no entry " + std::to_string(index + 1) + " in the " +
                        std::string(layout::Info(list.Kind).name) + " list");
    return list.Entries[index];
}

} // namespace

void DeleteClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs) {
    const ResultEntry& entry = EntryAt(list, index);
    const layout::KindInfo& info = layout::Info(list.Kind);
    std::vector<Patch> patches;
    for (int s = 0; s < info.clearedCount; ++s) {
        const layout::ByteStretch& stretch = info.cleared[s];
        patches.push_back({entry.FileOffset + stretch.first,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(stretch.last - stretch.first + 1), 0)});
    }
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, patches, fs);
}

void RestoreClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs) {
    const ResultEntry& entry = EntryAt(list, index);
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, entry.FileOffset, entry.Backup, fs);
}

} // namespace velkar
