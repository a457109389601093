/*
 * Keeps, per file, the original bytes of records that were blanked, so a blanking can be undone
 * later. Entries enter through remember, are pruned by keepStillBlank after the file may have
 * changed, and leave through forget or restore. keepStillBlank compares each record's current
 * bytes with its saved copy and keeps it only while RestoreRefusal finds nothing against
 * restoring. restore hands the saved bytes to RestoreRecordAt and drops the entry whether the
 * write succeeds or throws.
 */
#include "search/BlankedRecordJournal.h"

#include <algorithm>

#include "model/ByteReader.h"
#include "model/FormatError.h"
#include "search/RecordRestore.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

// An offset that is not a multiple of the record size has no index, so Name falls back to the raw
// offset.
std::optional<std::int64_t> BlankedRecord::Index() const {
    if (!OnRecordBoundary(Kind, RecordOffset)) return std::nullopt;
    // For example, with a record size of 40, offset 120 gives index 3.
    return RecordOffset / layout::Info(Kind).recordSize;
}

std::string BlankedRecord::Name() const {
    const std::string kind(layout::Info(Kind).name);
    if (const std::optional<std::int64_t> index = Index()) return kind + " record " + std::to_string(*index);
    return kind + " record at section offset " + std::to_string(RecordOffset);
}

std::optional<std::int32_t> BlankedRecord::ObjectIndex() const {
    // Only a Cube record is known to name its object, before the bytes that a blanking clears.
    if (Kind != layout::CollisionKind::Cube || Original.size() < layout::kCubeObjectIndex + 4u) return std::nullopt;
    return ByteReader(Original).i32(layout::kCubeObjectIndex, "the blanked Cube record");
}

bool IsBlanked(layout::CollisionKind kind, std::span<const std::uint8_t> bytes) {
    // Compared with itself, a record is refused only for what it holds in the cleared range.
    return !RestoreRefusal(kind, bytes, bytes);
}

void BlankedRecordJournal::startFile(const std::string& path) {
    path_ = path;
    records_.clear();
}

void BlankedRecordJournal::remember(layout::CollisionKind kind, std::uint32_t recordOffset,
                                    std::span<const std::uint8_t> original, std::optional<ListedEntry> listed) {
    // The first entry for a record wins, so its bytes stay the ones from before any blanking. An
    // original that is already blank could restore nothing.
    if (find(kind, recordOffset) || IsBlanked(kind, original)) return;
    records_.push_back({kind, recordOffset, {original.begin(), original.end()}, listed});
}

const BlankedRecord* BlankedRecordJournal::find(layout::CollisionKind kind, std::uint32_t recordOffset) const {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const BlankedRecord& r) {
        return r.Kind == kind && r.RecordOffset == recordOffset;
    });
    return it == records_.end() ? nullptr : &*it;
}

void BlankedRecordJournal::forget(layout::CollisionKind kind, std::uint32_t recordOffset) {
    std::erase_if(records_, [&](const BlankedRecord& r) { return r.Kind == kind && r.RecordOffset == recordOffset; });
}

std::vector<DroppedRecord> BlankedRecordJournal::keepStillBlank(const CollisionFile& file, FileSystem& fs) {
    if (records_.empty()) return {};
    // Every record is read before any entry goes, so that a failing read keeps them all.
    std::vector<std::optional<std::string>> refusals(records_.size());
    std::vector<bool> back(records_.size(), false);
    ReadOnlyFile in(file.FilePath, fs);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const BlankedRecord& r = records_[i];
        const auto size = static_cast<std::size_t>(layout::Info(r.Kind).recordSize);
        // Widened to 64 bits before adding, so a large section start plus offset cannot wrap.
        const std::int64_t at = std::int64_t{file.SectionStart(r.Kind)} + r.RecordOffset;
        // Checked before reading, so the read never goes past the file's end.
        if (!RecordInSection(file, r.Kind, r.RecordOffset) || at + static_cast<std::int64_t>(size) > file.FileSize) {
            refusals[i] = "the record no longer lies in its kind's section";
            continue;
        }
        std::vector<std::uint8_t> current(size);
        in.read(current.data(), size, at);
        // A record that holds its old bytes again (an undo put it back) has nothing left to restore.
        back[i] = std::equal(current.begin(), current.end(), r.Original.begin(), r.Original.end());
        // A record that is neither back to its old bytes nor refused is kept as still restorable.
        if (!back[i]) refusals[i] = RestoreRefusal(r.Kind, current, r.Original);
    }
    std::vector<DroppedRecord> dropped;
    std::vector<BlankedRecord> kept;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (back[i]) continue;
        // Entries are moved out of records_ here, but records_ is replaced right after, so no
        // moved-from entry stays visible. Order among kept entries is preserved.
        if (refusals[i]) dropped.push_back({std::move(records_[i]), *refusals[i]});
        else kept.push_back(std::move(records_[i]));
    }
    records_ = std::move(kept);
    return dropped;
}

void BlankedRecordJournal::restore(CollisionFile& file, layout::CollisionKind kind, std::uint32_t recordOffset,
                                   FileSystem& fs) {
    const BlankedRecord* r = find(kind, recordOffset);
    if (!r)
        throw FormatError(ErrorKind::InputRefused, "no blanked record of this window lies there; nothing was written");
    try {
        // r points into records_, so forget runs only after this call. Erasing first would leave r
        // and its Original dangling.
        RestoreRecordAt(file, kind, recordOffset, r->Original, r->Name(), fs);
    } catch (const FormatError&) {
        // A failed restore also forgets the entry, since the record no longer qualifies to be
        // restored.
        forget(kind, recordOffset);
        throw;
    }
    forget(kind, recordOffset);
}

} // namespace velkar
