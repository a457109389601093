#include "storage/SplicedWrite.h"

#include <vector>

#include "storage/AtomicReplace.h"
#include "storage/FileError.h"
#include "storage/InPlaceWrite.h"
#include "storage/MappedFile.h"

namespace velkar {
namespace {

[[noreturn]] void RefuseOtherBytes(const std::string& path) {
    throw FileChangedError(path + " does not hold the bytes this change was made from: it was changed by another "
                                  "program; nothing was written");
}

} // namespace

FileStamp WriteSplices(const std::string& path, const FileStamp& expected, std::span<const ByteSplice> splices,
                       FileSystem& fs) {
    MappedFile old(path, fs);
    RequireUnchanged(old.stamp(), expected, path);
    bool match = false;
    ReadMapped(old, [&] { match = SplicesMatch(splices, old.bytes()); });
    if (!match) RefuseOtherBytes(path);
    if (SplicesKeepLength(splices)) {
        std::vector<Patch> patches;
        patches.reserve(splices.size());
        for (const ByteSplice& s : splices)
            if (!s.inserted.empty()) patches.push_back({s.offset, s.inserted});
        if (patches.empty()) return old.stamp();
        return WriteInPlace(path, expected, patches, fs);
    }
    return ReplaceFile(
        path, expected, [&](ByteSink& sink) { ReadMapped(old, [&] { WriteSpliced(old.bytes(), splices, sink); }); },
        fs);
}

} // namespace velkar
