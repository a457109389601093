#pragma once
#include <cstdint>
#include <vector>

#include "model/CubeRecords.h"
#include "ui/gridmap/GridMapGeometry.h"

namespace velkar::ui {

// The Cube records of the grid map by record number, with their footprints
// bucketed on a coarse grid so that the few inside the visible rectangle are
// found without visiting all. A record is drawn unless it is blank or has a
// corner that is not finite. Single records can be replaced and appended as
// the file is edited; the buckets are rebuilt only once many have moved.
// They are built on the first query of a small part of the level: a view
// of most of it is served by one pass in record order, faster than buckets.
class GridMapCubeIndex {
public:
    GridMapCubeIndex() = default;
    explicit GridMapCubeIndex(std::vector<CubeRecordBox> records);
    // Footprints only, as records whose object index is -1.
    explicit GridMapCubeIndex(const std::vector<CubeBoxXZ>& cubes);

    const std::vector<CubeRecordBox>& records() const { return records_; }
    std::int32_t recordCount() const { return static_cast<std::int32_t>(records_.size()); }
    // The number of records drawn.
    std::size_t drawnCount() const { return drawn_; }
    bool drawn(std::int32_t record) const { return show_[static_cast<std::size_t>(record)] != 0; }
    // Record `record`'s footprint with min <= max on both axes.
    const CubeBoxXZ& footprint(std::int32_t record) const { return boxes_[static_cast<std::size_t>(record)]; }

    // Replaces record `record` (0 ... recordCount() - 1), as a delete or a restore rewrites it.
    void replace(std::int32_t record, const CubeRecordBox& box);
    // Adds a record after the last, as an insertion does.
    void append(const CubeRecordBox& box);

    // Replaces `out` by the record number of every drawn footprint that
    // meets `area` (edges included), each once, in no particular order.
    void query(const WorldRect& area, std::vector<std::int32_t>& out) const;

private:
    struct Span {
        std::int32_t x0, z0, x1, z1;
    };
    void dropBuckets();
    void buildBuckets() const;
    bool coversMost(const WorldRect& area) const;
    void setRecord(std::size_t r, const CubeRecordBox& box);
    Span spanOf(double minX, double minZ, double maxX, double maxZ) const;

    std::vector<CubeRecordBox> records_;
    std::vector<CubeBoxXZ> boxes_;   // normalised footprints, by record
    std::vector<std::uint8_t> show_; // 1 when the record is drawn
    std::size_t drawn_ = 0;
    WorldRect bounds_{0, 0, 0, 0}; // of the drawn footprints when the buckets were dropped
    // The buckets, built when a query first needs them.
    mutable bool built_ = false;
    mutable std::vector<std::uint8_t> bucketed_; // 1 when the buckets list it at its present footprint
    mutable std::vector<Span> spans_;            // the buckets each bucketed record covers
    mutable std::vector<std::int32_t> large_;    // records over too many buckets to list in each
    mutable std::vector<std::int32_t> moved_;    // records changed or added since the buckets were built
    mutable std::vector<std::int32_t> start_;    // bucket b's records: ids_[start_[b] ... start_[b + 1])
    mutable std::vector<std::int32_t> ids_;
    mutable double originX_ = 0, originZ_ = 0, sizeX_ = 1, sizeZ_ = 1;
    mutable std::int32_t columns_ = 0, rows_ = 0;
};

} // namespace velkar::ui
