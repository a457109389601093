#include "sample/SampleFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CollisionFile.h"
#include "model/FormatError.h"
#include "model/Layout.h"

namespace velkar::sample {
namespace {

using namespace layout;

constexpr float kCellSize = 20.0f;

// splitmix64: the same numbers on every platform and library, which the
// standard distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in 0 ... n - 1 (n > 0).
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    // A number in [0, 1) with 1/1024 steps: exact in floats and doubles alike.
    double unit() { return static_cast<double>(next() >> 54) / 1024.0; }

private:
    std::uint64_t state_;
};

struct SampleObject {
    CollisionKind kind;
    std::int32_t record; // index within its kind's section
    std::string name;    // windows-1251 bytes
};

// Picks the kinds so that a level-like mix comes out: many meshes and cubes,
// fewer of the rest, and every kind at least once when there is room.
CollisionKind PickKind(std::int32_t i, std::int32_t n, Random& random) {
    static constexpr std::array<CollisionKind, kKindCount> kFirst{CollisionKind::Cube,   CollisionKind::Mesh4ds,
                                                                  CollisionKind::Sphere, CollisionKind::RotationalCube,
                                                                  CollisionKind::Plane,  CollisionKind::Cylinder};
    if (n >= kKindCount && i < kKindCount) return kFirst[static_cast<std::size_t>(i)];
    const std::uint32_t r = random.below(100);
    if (r < 35) return CollisionKind::Mesh4ds;
    if (r < 70) return CollisionKind::Cube;
    if (r < 78) return CollisionKind::RotationalCube;
    if (r < 86) return CollisionKind::Sphere;
    if (r < 93) return CollisionKind::Plane;
    return CollisionKind::Cylinder;
}

std::string MakeName(CollisionKind kind, std::int32_t i, Random& random) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", static_cast<int>(i));
    const std::uint32_t style = random.below(40);
    if (style == 0) return "\xE4\xEE\xEC_" + std::to_string(i);         // "дом_" in windows-1251
    if (style == 1) return "\xF1\xF2\xE5\xED\xE0_" + std::to_string(i); // "стена_"
    if (style == 2) return "collision_of_the_old_harbour_district_" + std::string(number);
    switch (kind) {
    case CollisionKind::Cube: return "box_" + std::string(number);
    case CollisionKind::Mesh4ds: {
        static constexpr std::array<const char*, 4> kMeshes{"wall_", "floor_", "house_", "bridge_"};
        return kMeshes[random.below(4)] + std::to_string(i);
    }
    case CollisionKind::RotationalCube: return "crate_" + std::to_string(i);
    case CollisionKind::Sphere: return "lamp_" + std::to_string(i);
    case CollisionKind::Plane: return "fence_" + std::to_string(i);
    case CollisionKind::Cylinder: return "pole_" + std::to_string(i);
    }
    return "object_" + std::to_string(i);
}

struct Placed {
    std::int32_t cell; // 1 ... W x H
    std::uint32_t reference;
};

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    std::size_t at() const { return at_; }
    void i32(std::int32_t v) { PutI32(out_.data() + advance(4), v); }
    void f32(float v) { PutF32(out_.data() + advance(4), v); }
    void u8(std::uint8_t v) { out_[advance(1)] = v; }
    void text(const std::string& s) {
        std::copy(s.begin(), s.end(), out_.begin() + static_cast<long>(advance(s.size())));
    }
    void skip(std::size_t n) { advance(n); } // the buffer starts zeroed
    void fill(std::size_t n, std::uint8_t v) { std::fill_n(out_.begin() + static_cast<long>(advance(n)), n, v); }

private:
    std::size_t advance(std::size_t n) {
        const std::size_t was = at_;
        at_ += n;
        return was;
    }
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
};

// A cube record's box.
struct Box {
    float minX, minY, minZ, maxX, maxY, maxZ;
};

// The references of `objects` by cell, in order of placement: each cube in
// the cells under a random box inside `grid`'s clip area (appended to
// `boxes`), every other record in a patch of one to four cells at a random
// place. A record whose offset no reference can hold is not placed.
std::vector<Placed> PlaceReferences(const std::vector<SampleObject>& objects, const CollisionFile& grid, Random& random,
                                    std::vector<Box>& boxes) {
    const std::int64_t W = grid.CellCountX, H = grid.CellCountZ;
    std::vector<Placed> placed;
    placed.reserve(objects.size() * 3);
    for (const SampleObject& o : objects) {
        const KindInfo& info = Info(o.kind);
        const std::int64_t offset = static_cast<std::int64_t>(o.record) * info.recordSize;
        const bool referable = offset <= static_cast<std::int64_t>(kMaxRecordOffset);
        const std::uint32_t reference = EncodeReference(static_cast<std::uint32_t>(offset), info.code);
        if (o.kind == CollisionKind::Cube) {
            // A box inside the clip area, whose far corner stays below the
            // grid's far edges so that it lands in cells.
            const double minX = grid.ClipAreaMinX, maxX = grid.ClipAreaMaxX;
            const double minZ = grid.ClipAreaMinZ, maxZ = grid.ClipAreaMaxZ;
            const double cx = minX + random.unit() * (maxX - minX);
            const double cz = minZ + random.unit() * (maxZ - minZ);
            const double l = 1 + random.unit() * 29, b = 1 + random.unit() * 29;
            const double y = random.unit() * 8, h = 0.5 + random.unit() * 10;
            Box box{static_cast<float>(std::max(minX, cx - l / 2)),
                    static_cast<float>(y),
                    static_cast<float>(std::max(minZ, cz - b / 2)),
                    static_cast<float>(std::min(maxX - 0.5, cx + l / 2)),
                    static_cast<float>(y + h),
                    static_cast<float>(std::min(maxZ - 0.5, cz + b / 2))};
            boxes.push_back(box);
            if (referable)
                for (std::int32_t k : FindFootprintCells(grid, box.minX, box.minZ, box.maxX, box.maxZ))
                    placed.push_back({k, reference});
            continue;
        }
        if (!referable) continue;
        const std::int32_t i = static_cast<std::int32_t>(random.below(static_cast<std::uint32_t>(W)));
        const std::int32_t j = static_cast<std::int32_t>(random.below(static_cast<std::uint32_t>(H)));
        const std::int32_t wide = std::min<std::int32_t>(1 + static_cast<std::int32_t>(random.below(2)),
                                                         grid.CellCountX - i);
        const std::int32_t deep = std::min<std::int32_t>(1 + static_cast<std::int32_t>(random.below(2)),
                                                         grid.CellCountZ - j);
        for (std::int32_t r = 0; r < deep; ++r)
            for (std::int32_t c = 0; c < wide; ++c)
                placed.push_back({(j + r) * grid.CellCountX + i + c + 1, reference});
    }
    return placed;
}

// Writes the object sections in file order, the records of a kind in object
// order: each cube's record with `boxes` in turn and a random material, the
// other kinds' records with plausible random coordinates.
void WriteSections(Writer& w, const std::vector<SampleObject>& objects, const std::vector<Box>& boxes, Random& random) {
    std::array<std::vector<std::int32_t>, kKindCount> owners;
    for (std::size_t i = 0; i < objects.size(); ++i)
        owners[Index(objects[i].kind)].push_back(static_cast<std::int32_t>(i));
    for (CollisionKind kind : kSectionOrder) {
        const KindInfo& info = Info(kind);
        std::size_t cube = 0;
        for (std::int32_t owner : owners[Index(kind)]) {
            const std::size_t start = w.at();
            w.u8(info.code);
            w.skip(2);
            if (kind == CollisionKind::Cube) {
                const Box& box = boxes[cube++];
                w.u8(static_cast<std::uint8_t>(random.below(kMaterialCount)));
                w.i32(owner);
                for (float v : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}) w.f32(v);
                continue;
            }
            w.u8(0);
            w.i32(owner);
            // The other kinds' records are opaque: coordinates that look plausible.
            while (w.at() + 4 <= start + static_cast<std::size_t>(info.recordSize))
                w.f32(static_cast<float>(random.unit() * 200 - 100));
        }
    }
}

} // namespace

std::vector<std::uint8_t> MakeSampleFile(const SampleShape& shape) {
    const std::int64_t W = shape.cellsX, H = shape.cellsZ, N = shape.objects;
    if (W < 1 || H < 1)
        throw FormatError(ErrorKind::InputRefused, "a sample needs at least one cell along X and along Z");
    if (N < 0) throw FormatError(ErrorKind::InputRefused, "a sample cannot have a negative number of objects");
    // Refuse before anything large is allocated: every object takes at least
    // 4 + 10 name bytes and 20 record bytes, every cell 16 bytes.
    if (W * H > INT32_MAX / 16 || 24 + 34 * N + 16 * W * H + 4 * (W + H) > INT32_MAX)
        throw FormatError(ErrorKind::Overflow, "a sample of " + std::to_string(W) + " x " + std::to_string(H) +
                                                   " cells and " + std::to_string(N) +
                                                   " objects would not fit a collision file (2 GiB)");
    const auto cells = static_cast<std::int32_t>(W * H);
    Random random(shape.seed);

    CollisionFile grid; // only the geometry, for the footprints
    grid.ClipAreaMinX = static_cast<float>(-10 * W);
    grid.ClipAreaMinZ = static_cast<float>(-10 * H);
    grid.ClipAreaMaxX = static_cast<float>(10 * W);
    grid.ClipAreaMaxZ = static_cast<float>(10 * H);
    grid.CellStepX = grid.CellStepZ = kCellSize;
    grid.CellCountX = shape.cellsX;
    grid.CellCountZ = shape.cellsZ;

    std::vector<SampleObject> objects(static_cast<std::size_t>(N));
    std::array<std::int32_t, kKindCount> counts{};
    std::int64_t nameBytes = 0;
    for (std::int32_t i = 0; i < N; ++i) {
        SampleObject& o = objects[static_cast<std::size_t>(i)];
        o.kind = PickKind(i, shape.objects, random);
        o.record = counts[Index(o.kind)]++;
        o.name = MakeName(o.kind, i, random);
        nameBytes += layout::kNameRecordPrefix + static_cast<std::int64_t>(o.name.size()) + 1;
    }

    // References: each cube in the cells under its box, every other record
    // in a small patch of one to four cells at a random place.
    std::vector<Box> boxes;
    boxes.reserve(static_cast<std::size_t>(counts[Index(CollisionKind::Cube)]));
    const std::vector<Placed> placed = PlaceReferences(objects, grid, random, boxes);

    // Group the references by cell, keeping their order of placement.
    std::vector<std::int32_t> perCell(static_cast<std::size_t>(cells) + 2, 0);
    for (const Placed& p : placed) ++perCell[static_cast<std::size_t>(p.cell) + 1];
    std::int64_t gridBytes = 0;
    for (std::int32_t k = 1; k <= cells; ++k) {
        gridBytes += CellRecordSize(perCell[static_cast<std::size_t>(k) + 1]);
        perCell[static_cast<std::size_t>(k) + 1] += perCell[static_cast<std::size_t>(k)];
    }
    std::vector<std::uint32_t> grouped(placed.size());
    {
        std::vector<std::int32_t> next(perCell.begin(), perCell.end() - 1);
        for (const Placed& p : placed)
            grouped[static_cast<std::size_t>(next[static_cast<std::size_t>(p.cell)]++)] = p.reference;
    }

    const std::int64_t nameTableEnd = kNameOffsetTable + 4 * N;
    const std::int64_t dataOffset = nameTableEnd + nameBytes;
    std::int64_t sections = 0;
    for (const auto& k : kKinds) sections += static_cast<std::int64_t>(counts[Index(k.kind)]) * k.recordSize;
    const std::int64_t total = dataOffset + kDescriptorFixedSize + 4 * (W + H + kBoundaryExtra) + sections +
                               kGapBeforeGrid + gridBytes;
    if (total > INT32_MAX)
        throw FormatError(ErrorKind::Overflow,
                          "a sample of " + std::to_string(total) + " bytes would not fit a collision file (2 GiB)");

    std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0);
    Writer w(out);

    // Header and names.
    w.skip(8);
    w.i32(static_cast<std::int32_t>(dataOffset));
    w.i32(shape.objects);
    w.skip(8);
    std::int64_t nameAt = nameTableEnd;
    for (const SampleObject& o : objects) {
        w.i32(static_cast<std::int32_t>(nameAt));
        nameAt += kNameRecordPrefix + static_cast<std::int64_t>(o.name.size()) + 1;
    }
    for (const SampleObject& o : objects) {
        w.i32(kNewNameRecordTag);
        w.text(o.name);
        w.u8(0);
    }

    // Grid descriptor, then the column and row bounds in the bytes after it.
    w.f32(grid.ClipAreaMinX);
    w.f32(grid.ClipAreaMinZ);
    w.f32(grid.ClipAreaMaxX);
    w.f32(grid.ClipAreaMaxZ);
    w.f32(grid.CellStepX);
    w.f32(grid.CellStepZ);
    w.i32(shape.cellsX);
    w.i32(shape.cellsZ);
    w.f32(50.0f); // SizeLimit
    w.skip(12);
    for (const auto& k : kKinds) {
        w.i32(counts[Index(k.kind)]);
        w.skip(4);
    }
    w.skip(static_cast<std::size_t>(dataOffset + kDescriptorFixedSize) - w.at());
    for (std::int64_t i = 0; i <= W; ++i) w.f32(grid.ClipAreaMinX + kCellSize * static_cast<float>(i));
    for (std::int64_t j = 0; j <= H; ++j) w.f32(grid.ClipAreaMinZ + kCellSize * static_cast<float>(j));

    // Object sections in file order; records of a kind in object order.
    WriteSections(w, objects, boxes, random);
    w.skip(kGapBeforeGrid);
    if (w.at() != static_cast<std::size_t>(total - gridBytes))
        throw std::logic_error("the sample's sections do not end where the grid was planned");

    // Cell records: count, 12 bytes, references, a byte per reference, filler.
    for (std::int32_t k = 1; k <= cells; ++k) {
        const std::int32_t first = perCell[static_cast<std::size_t>(k)];
        const std::int32_t n = perCell[static_cast<std::size_t>(k) + 1] - first;
        const std::size_t start = w.at();
        w.i32(n);
        w.skip(12);
        for (std::int32_t a = 0; a < n; ++a)
            w.i32(static_cast<std::int32_t>(grouped[static_cast<std::size_t>(first) + static_cast<std::size_t>(a)]));
        w.skip(static_cast<std::size_t>(n));
        w.fill(start + static_cast<std::size_t>(CellRecordSize(n)) - w.at(), kCellFiller);
    }
    return out;
}

} // namespace velkar::sample
