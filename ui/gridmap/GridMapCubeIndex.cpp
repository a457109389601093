/*
 * Keeps each record's normalised footprint and drawn flag, and answers area queries in two ways.
 * An area covering half or more of the drawn bounds is answered by testing every record. A smaller
 * one goes through a uniform grid of buckets, built on first need, with each bucket's record
 * numbers packed into ids_ at offsets held in start_. Edits after the build leave the grid alone:
 * a changed or new record is unlisted and tested on every query through moved_. Once more than
 * 4096 have gathered, dropBuckets discards the grid and refreshes bounds_.
 */
#include "ui/gridmap/GridMapCubeIndex.h"

#include <algorithm>
#include <cmath>

namespace velkar::ui {
namespace {

constexpr std::int64_t kLargeSpan = 64;  // buckets; beyond it a cube is tested on every query
constexpr std::size_t kMostMoved = 4096; // changed records tested one by one before a rebuild

// Bucket coordinate of v, clamped to 0 ... count - 1; NaN and negatives give 0. E.g. with count 4,
// 2.7 gives 2 and 5 gives 3.
std::int32_t Clamp(double v, std::int32_t count) {
    if (!(v > 0)) return 0;
    return v >= count - 1 ? count - 1 : static_cast<std::int32_t>(v);
}

bool Finite(const CubeRecordBox& c) {
    return std::isfinite(c.minX) && std::isfinite(c.minZ) && std::isfinite(c.maxX) && std::isfinite(c.maxZ);
}

// Inclusive on all edges, so a footprint that only touches the area counts.
bool Meets(const CubeBoxXZ& c, const WorldRect& area) {
    return c.maxX >= area.minX && c.minX <= area.maxX && c.maxZ >= area.minZ && c.minZ <= area.maxZ;
}

std::vector<CubeRecordBox> AsRecords(const std::vector<CubeBoxXZ>& cubes) {
    std::vector<CubeRecordBox> records;
    records.reserve(cubes.size());
    // Object index -1, not blank, other fields 0.
    for (const CubeBoxXZ& c : cubes) records.push_back({-1, false, c.minX, 0, c.minZ, c.maxX, 0, c.maxZ});
    return records;
}

} // namespace

GridMapCubeIndex::GridMapCubeIndex(const std::vector<CubeBoxXZ>& cubes) : GridMapCubeIndex(AsRecords(cubes)) {}

GridMapCubeIndex::GridMapCubeIndex(std::vector<CubeRecordBox> records) : records_(std::move(records)) {
    // Sized first because setRecord indexes them; show_ starts at 0, so drawn_ counts up from
    // zero.
    boxes_.resize(records_.size());
    show_.resize(records_.size());
    for (std::size_t r = 0; r < records_.size(); ++r) setRecord(r, records_[r]);
    // Computes bounds_ for coversMost and leaves the buckets unbuilt.
    dropBuckets();
}

void GridMapCubeIndex::setRecord(std::size_t r, const CubeRecordBox& c) {
    // Taking out the old flag before adding the new one keeps drawn_ equal to the number of set
    // show_ entries.
    drawn_ -= show_[r];
    records_[r] = c;
    // Corners stored in either order give the same normalised box.
    boxes_[r] = {std::min(c.minX, c.maxX), std::min(c.minZ, c.maxZ), std::max(c.minX, c.maxX),
                 std::max(c.minZ, c.maxZ)};
    show_[r] = !c.blank && Finite(c);
    drawn_ += show_[r];
}

void GridMapCubeIndex::replace(std::int32_t record, const CubeRecordBox& box) {
    const auto r = static_cast<std::size_t>(record);
    const CubeBoxXZ before = boxes_[r];
    setRecord(r, box);
    // Without buckets, the next build reads the new box directly.
    if (!built_) return;
    const CubeBoxXZ& now = boxes_[r];
    // A restore puts back the footprint the buckets hold; anything else is tested apart.
    const bool same = before.minX == now.minX && before.minZ == now.minZ && before.maxX == now.maxX &&
                      before.maxZ == now.maxZ;
    // An unchanged, still bucketed footprint is found where the buckets list it. A record that is
    // not bucketed is already in moved_, or is added to it now, at most once.
    if (same || !bucketed_[r]) {
        if (!bucketed_[r] && std::find(moved_.begin(), moved_.end(), record) == moved_.end()) moved_.push_back(record);
        return;
    }
    // Clearing bucketed_ makes queries skip its old bucket and large_ entries; moved_ tests it
    // instead, so it is still found once.
    bucketed_[r] = 0;
    moved_.push_back(record);
    // Past 4096 records tested one by one, the buckets are dropped, and the next narrow query
    // rebuilds them.
    if (moved_.size() > kMostMoved) dropBuckets();
}

void GridMapCubeIndex::append(const CubeRecordBox& box) {
    records_.emplace_back();
    boxes_.emplace_back();
    show_.push_back(0);
    setRecord(records_.size() - 1, box);
    if (!built_) return;
    // Kept as long as records_ so that record numbers index them; the new record is found through
    // moved_.
    bucketed_.push_back(0);
    spans_.push_back({});
    moved_.push_back(static_cast<std::int32_t>(records_.size() - 1));
    if (moved_.size() > kMostMoved) dropBuckets();
}

void GridMapCubeIndex::dropBuckets() {
    built_ = false;
    // Swapping with an empty vector frees the memory, not just the contents.
    std::vector<std::uint8_t>().swap(bucketed_);
    std::vector<Span>().swap(spans_);
    for (auto* v : {&large_, &moved_, &start_, &ids_}) std::vector<std::int32_t>().swap(*v);
    bool any = false;
    for (std::size_t r = 0; r < boxes_.size(); ++r) {
        if (!show_[r]) continue;
        const CubeBoxXZ& c = boxes_[r];
        // The first drawn footprint seeds the bounds.
        if (!any) bounds_ = {c.minX, c.minZ, c.maxX, c.maxZ};
        any = true;
        bounds_ = {std::min<double>(bounds_.minX, c.minX), std::min<double>(bounds_.minZ, c.minZ),
                   std::max<double>(bounds_.maxX, c.maxX), std::max<double>(bounds_.maxZ, c.maxZ)};
    }
}

// True when the area covers at least half the drawn bounds' area; an axis of no extent counts as
// fully covered. E.g. bounds 100 by 100: an area of 80 by 70 gives 0.56, a full pass; 60 by 60
// gives 0.36, buckets.
bool GridMapCubeIndex::coversMost(const WorldRect& a) const {
    const double w = bounds_.maxX - bounds_.minX, h = bounds_.maxZ - bounds_.minZ;
    const double iw = std::min(a.maxX, bounds_.maxX) - std::max(a.minX, bounds_.minX);
    const double ih = std::min(a.maxZ, bounds_.maxZ) - std::max(a.minZ, bounds_.minZ);
    if (iw < 0 || ih < 0) return false;
    return (w > 0 ? iw / w : 1) * (h > 0 ? ih / h : 1) >= 0.5;
}

void GridMapCubeIndex::buildBuckets() const {
    const auto n = static_cast<std::int32_t>(records_.size());
    built_ = true;
    bucketed_.assign(records_.size(), 0);
    spans_.assign(records_.size(), {});
    columns_ = rows_ = 0;
    bool any = false;
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    // Extent of the drawn footprints as they are now.
    for (std::int32_t id = 0; id < n; ++id) {
        if (!show_[static_cast<std::size_t>(id)]) continue;
        const CubeBoxXZ& c = boxes_[static_cast<std::size_t>(id)];
        if (!any) x0 = c.minX, z0 = c.minZ, x1 = c.maxX, z1 = c.maxZ;
        any = true;
        x0 = std::min<double>(x0, c.minX);
        z0 = std::min<double>(z0, c.minZ);
        x1 = std::max<double>(x1, c.maxX);
        z1 = std::max<double>(z1, c.maxZ);
    }
    // With nothing drawn, ids_ stays empty, and queries test only the moved_ records.
    if (!any) return;
    // About four cubes per bucket when they are spread evenly.
    const auto side =
        static_cast<std::int32_t>(std::clamp(std::ceil(std::sqrt(static_cast<double>(drawn_) / 4)), 1.0, 1024.0));
    // A flat extent gets one bucket and size 1 on that axis, which avoids division by zero.
    columns_ = x1 > x0 ? side : 1;
    rows_ = z1 > z0 ? side : 1;
    originX_ = x0;
    originZ_ = z0;
    sizeX_ = x1 > x0 ? (x1 - x0) / columns_ : 1;
    sizeZ_ = z1 > z0 ? (z1 - z0) / rows_ : 1;

    // A counting sort: each bucket's count goes in the slot after it, and the prefix sums below
    // turn the counts into start offsets.
    start_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (std::int32_t id = 0; id < n; ++id) {
        const auto r = static_cast<std::size_t>(id);
        if (!show_[r]) continue; // a blank record comes back through replace()
        const CubeBoxXZ& c = boxes_[r];
        const Span s = spans_[r] = spanOf(c.minX, c.minZ, c.maxX, c.maxZ);
        // Large records are marked bucketed too, so query takes them from large_ only while their
        // footprint is unchanged.
        bucketed_[r] = 1;
        // E.g. a span of 9 by 8 buckets, 72 in all, is listed once in large_ instead of in each
        // bucket.
        if (static_cast<std::int64_t>(s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kLargeSpan) {
            large_.push_back(id);
            continue;
        }
        for (std::int32_t bz = s.z0; bz <= s.z1; ++bz)
            for (std::int32_t bx = s.x0; bx <= s.x1; ++bx) ++start_[static_cast<std::size_t>(bz) * columns_ + bx + 1];
    }
    for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    ids_.resize(static_cast<std::size_t>(start_.back()));
    // Write cursors, one per bucket, each starting at its bucket's offset.
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (std::int32_t id = 0; id < n; ++id) {
        const auto r = static_cast<std::size_t>(id);
        if (!bucketed_[r]) continue;
        const Span& s = spans_[r];
        if (static_cast<std::int64_t>(s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kLargeSpan) continue;
        for (std::int32_t bz = s.z0; bz <= s.z1; ++bz)
            for (std::int32_t bx = s.x0; bx <= s.x1; ++bx)
                ids_[static_cast<std::size_t>(fill[static_cast<std::size_t>(bz) * columns_ + bx]++)] = id;
    }
}

// E.g. origin 0, size 10, 10 columns: minX 25 falls in column 2, and maxX 150 is clamped to 9.
GridMapCubeIndex::Span GridMapCubeIndex::spanOf(double minX, double minZ, double maxX, double maxZ) const {
    return {Clamp((minX - originX_) / sizeX_, columns_), Clamp((minZ - originZ_) / sizeZ_, rows_),
            Clamp((maxX - originX_) / sizeX_, columns_), Clamp((maxZ - originZ_) / sizeZ_, rows_)};
}

void GridMapCubeIndex::query(const WorldRect& area, std::vector<std::int32_t>& out) const {
    out.clear();
    auto take = [&](std::int32_t id) {
        const auto r = static_cast<std::size_t>(id);
        // Buckets are coarse, so each candidate is checked against the exact area.
        if (show_[r] && Meets(boxes_[r], area)) out.push_back(id);
    };
    // A view over most of the level, as the fitted one, is served faster
    // by one pass in record order than by hopping from bucket to bucket.
    if (coversMost(area)) {
        // This pass needs no buckets, so they stay unbuilt.
        for (std::int32_t id = 0; id < recordCount(); ++id) take(id);
        return;
    }
    if (!built_) buildBuckets();
    const Span q = spanOf(area.minX, area.minZ, area.maxX, area.maxZ);
    // Records in moved_ are never bucketed, and bucket and large_ entries are taken only while
    // bucketed, so no record comes twice.
    for (std::int32_t id : moved_) take(id);
    for (std::int32_t id : large_)
        if (bucketed_[static_cast<std::size_t>(id)]) take(id);
    // This also skips the grid when it has no columns.
    if (ids_.empty()) return;
    for (std::int32_t bz = q.z0; bz <= q.z1; ++bz)
        for (std::int32_t bx = q.x0; bx <= q.x1; ++bx) {
            const std::size_t b = static_cast<std::size_t>(bz) * columns_ + bx;
            for (std::int32_t a = start_[b]; a < start_[b + 1]; ++a) {
                const std::int32_t id = ids_[static_cast<std::size_t>(a)];
                const auto r = static_cast<std::size_t>(id);
                if (!bucketed_[r]) continue;
                const Span& s = spans_[r];
                // A cube listed in several buckets of the query counts in the first of them.
                if (bx != std::max(s.x0, q.x0) || bz != std::max(s.z0, q.z0)) continue;
                take(id);
            }
        }
}

} // namespace velkar::ui
