#include "storage/SplicedWrite.h"

#include <algorithm>
#include <vector>

#include "storage/AtomicReplace.h"
#include "storage/FileError.h"
#include "storage/InPlaceWrite.h"
#include "storage/MappedFile.h"

namespace velkar {
namespace {

// Writes `old` with `splices` applied (they match it) into `sink`, as
// WriteSpliced does, while only a stretch of the old file stays resident:
// the pages behind the write are given back and those ahead brought in, so
// that rewriting a big file takes little more memory than the change.
void WriteWindowed(MappedFile& old, std::span<const ByteSplice> splices, ByteSink& sink) {
    constexpr std::int64_t kStep = std::int64_t{1} << 20, kAhead = std::int64_t{4} << 20;
    const std::span<const std::uint8_t> bytes = old.bytes();
    std::int64_t windowAt = 0;
    old.KeepOnly(0, kAhead);
    auto copy = [&](std::int64_t from, std::int64_t to) {
        while (from < to) {
            const std::int64_t piece = std::min(to - from, kStep);
            sink.write(bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(piece)));
            from += piece;
            if (from - windowAt >= kStep) {
                windowAt = from;
                old.KeepOnly(from - kStep, from + kAhead);
            }
        }
    };
    std::int64_t at = 0;
    for (const ByteSplice& s : splices) {
        copy(at, s.offset);
        if (!s.inserted.empty()) sink.write(s.inserted);
        at = s.offset + static_cast<std::int64_t>(s.removed.size());
    }
    copy(at, static_cast<std::int64_t>(bytes.size()));
}

} // namespace

void RefuseOtherBytes(const std::string& path) {
    throw FileChangedError(path + " does not hold the bytes this change was made from: it was changed by another "
                                  "program; nothing was written");
}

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
        path, expected, [&](ByteSink& sink) { ReadMapped(old, [&] { WriteWindowed(old, splices, sink); }); }, fs);
}

} // namespace velkar
