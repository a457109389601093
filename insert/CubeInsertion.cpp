#include "insert/CubeInsertion.h"

#include <cmath>

#include "insert/CellRecordSizeTable.h"
#include "insert/InsertedFile.h"
#include "insert/InsertionPlan.h"
#include "insert/InsertionSplices.h"
#include "insert/InsertionWriter.h"
#include "model/FormatError.h"
#include "storage/AtomicReplace.h"
#include "storage/FileStamp.h"
#include "storage/MappedFile.h"
#include "text/NumberText.h"

namespace velkar {
namespace {

// Passes the new file on and brings the old one in a stretch ahead of the
// rewrite, which reads it once, front to back; with ReadPages::GivenBack
// only that stretch stays resident, since a new byte at position p comes
// from an old one at p - growth or later.
class WindowingSink : public ByteSink {
public:
    WindowingSink(ByteSink& next, MappedFile& old, std::int64_t growth, ReadPages pages)
        : next_(next), old_(old), growth_(growth), giveBack_(pages == ReadPages::GivenBack) {
        old_.KeepOnly(0, kAhead);
    }
    void write(std::span<const std::uint8_t> bytes) override {
        next_.write(bytes);
        position_ += static_cast<std::int64_t>(bytes.size());
        if (position_ - windowAt_ >= kStep) {
            windowAt_ = position_;
            old_.KeepOnly(giveBack_ ? position_ - growth_ - kStep : 0, position_ + kAhead);
        }
    }

private:
    static constexpr std::int64_t kStep = 1 << 20, kAhead = 4 << 20;
    ByteSink& next_;
    MappedFile& old_;
    std::int64_t growth_;
    bool giveBack_;
    std::int64_t position_ = 0, windowAt_ = 0;
};

// Gathers the new file in memory.
class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::int32_t size) { bytes.reserve(static_cast<std::size_t>(size)); }
    void write(std::span<const std::uint8_t> data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
    std::vector<std::uint8_t> bytes;
};

} // namespace

CubeBox ComputeCubeBox(const CubeInput& in) {
    const double values[6] = {in.x - in.l / 2, in.y - in.h / 2, in.z - in.b / 2,
                              in.x + in.l / 2, in.y + in.h / 2, in.z + in.b / 2};
    const char* names[6] = {"CubeMinX", "CubeMinY", "CubeMinZ", "CubeMaxX", "CubeMaxY", "CubeMaxZ"};
    float box[6];
    for (int c = 0; c < 6; ++c) {
        box[c] = RoundToFloat(values[c]);
        if (!std::isfinite(box[c]))
            throw FormatError(ErrorKind::FloatRange,
                              std::string(names[c]) + " lies beyond the range of a 32-bit float");
    }
    return {box[0], box[1], box[2], box[3], box[4], box[5]};
}

std::vector<std::uint8_t> BuildFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                                            const CubeInput& input, const InsertProgress& progress,
                                            OutsideGrid outsideGrid) {
    const InsertionPlan plan = MakeInsertionPlan(loaded, old, input, outsideGrid);
    VectorSink sink(plan.newSize);
    WriteFileWithCube(loaded, old, plan, sink, progress);
    return std::move(sink.bytes);
}

Footprint CubeFootprint(const CollisionFile& file, const CubeInput& input, OutsideGrid outsideGrid) {
    const CubeBox box = ComputeCubeBox(input);
    return FindFootprintCells(file, box.minX, box.minZ, box.maxX, box.maxZ, outsideGrid);
}

InsertOutcome InsertCube(const CollisionFile& loaded, const CubeInput& input, FileSystem& fs,
                         const InsertOptions& options) {
    const InsertProgress& progress = options.progress;
    const NewState state = options.state;
    // The rewrite reads every page once: a stretch of them is brought in
    // ahead of it at a time (and given back behind it, as options.readPages says).
    auto mapped = std::make_unique<MappedFile>(loaded.FilePath, fs);
    MappedFile& old = *mapped;
    RequireUnchanged(old.stamp(), loaded.Stamp, loaded.FilePath);
    InsertionPlan plan;
    SpliceList splices;
    std::size_t splicesSize = 0;
    ReadMapped(old, [&] {
        plan = MakeInsertionPlan(loaded, old.bytes(), input, options.outsideGrid);
        splicesSize = InsertionSplicesSize(plan);
        if (splicesSize <= options.spliceLimit) splices = InsertionSplices(loaded, old.bytes(), plan);
    });
    std::shared_ptr<const NameBytes> names;
    const FileStamp stamp = ReplaceFile(
        loaded.FilePath, loaded.Stamp,
        [&](ByteSink& sink) {
            WindowingSink window(sink, old, plan.newSize - plan.T, options.readPages);
            // The new names are kept only for a caller that kept the old ones.
            if (!loaded.KeptNameBytes() || state == NewState::Summary) {
                ReadMapped(old, [&] { WriteFileWithCube(loaded, old.bytes(), plan, window, progress); });
                return;
            }
            NameCapturingSink capture(window, plan);
            ReadMapped(old, [&] { WriteFileWithCube(loaded, old.bytes(), plan, capture, progress); });
            names = capture.take();
        },
        fs);
    // From here the cube is in the file: a failure must not read as a refusal.
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    const std::string done = "the cube was inserted into " + loaded.FilePath + ", but ";
    if (stamp.size < 0) throw FileError(done + "the state of the new file could not be read. Open the file again.");
    try {
        return {DeriveFileWithCube(loaded, plan, std::move(names), stamp, state),
                M,
                plan.cells,
                std::move(mapped),
                plan.name,
                plan.box,
                plan.reference,
                std::move(splices),
                splicesSize};
    } catch (const std::exception& e) {
        throw FileError(done + "its new state could not be made (" + e.what() + "). Open the file again.");
    }
}

} // namespace velkar
