#include "insert/CubeInsertion.h"

#include <cmath>

#include "insert/CellRecordSizeTable.h"
#include "insert/InsertedFile.h"
#include "insert/InsertionPlan.h"
#include "insert/InsertionWriter.h"
#include "insert/WindowingSink.h"
#include "model/FormatError.h"
#include "storage/AtomicReplace.h"
#include "storage/FileStamp.h"
#include "storage/MappedFile.h"
#include "storage/ThreadedSink.h"
#include "text/NumberText.h"

namespace velkar {
namespace {

// The stretches the insertion replaces: DataOffset and ObjectCount, the name
// table (when name records follow it) and the new name, CubeCount, the new
// record, and per cell its count, its reference and, where it grows by 8, its
// filler. Needs the plan's growth.
std::uint64_t ChangeCount(const InsertionPlan& plan) {
    // Each cell grows by 4 or by 8: the growth tells how many grew by 8.
    const std::uint64_t cells = plan.cells.size();
    return (plan.B > plan.E ? 5 : 4) + 2 * cells + (static_cast<std::uint64_t>(plan.gridGrowth) - 4 * cells) / 4;
}

InsertionRecord RecordOf(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input,
                         OutsideGrid outsideGrid, const InsertionPlan& plan) {
    InsertionRecord record;
    record.input = input;
    record.input.name = plan.name;
    record.outsideGrid = outsideGrid;
    record.box = plan.box;
    record.reference = plan.reference;
    record.cells = plan.cells;
    record.dataOffset = plan.B;
    record.objectCount = plan.N;
    record.cubeCount = loaded.CubeCount;
    record.cubeEnd = plan.P;
    if (plan.B > plan.E) record.byteBeforeData = old[static_cast<std::size_t>(plan.B) - 1];
    // Else the rewrite finds the growth it depends on, and the caller sets it then.
    if (plan.growthKnown) record.changeCount = ChangeCount(plan);
    return record;
}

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
    VectorSink sink(static_cast<std::size_t>(plan.newSize));
    WriteFileWithCube(loaded, old, plan, sink, progress);
    return std::move(sink.bytes);
}

InsertionRecord RecordInsertion(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input,
                                OutsideGrid outsideGrid) {
    return RecordOf(loaded, old, input, outsideGrid, MakeInsertionPlan(loaded, old, input, outsideGrid));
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
    InsertionRecord record;
    // The footprint is read once, by the rewrite, where the plan has nothing
    // to refuse for it: a cube over a large grid waits for one walk, not two.
    ReadMapped(old, [&] {
        plan = MakeInsertionPlan(loaded, old.bytes(), input, options.outsideGrid,
                                 FootprintReading::InRewriteWhenNothingToRefuse);
        record = RecordOf(loaded, old.bytes(), input, options.outsideGrid, plan);
    });
    std::shared_ptr<const NameBytes> names;
    GrownFootprint growth;
    const FileStamp stamp = ReplaceFile(
        loaded.FilePath, loaded.Stamp,
        [&](ByteSink& sink) {
            WindowingSink window(sink, old, plan.newSizeAtMost() - plan.T, 0, options.readPages);
            // A large file is written on a thread of its own while this one
            // makes what follows. It lives outside ReadMapped, which a file
            // cut short under the mapping leaves without unwinding.
            ThreadedSink threaded(window, plan.newSizeAtMost());
            // The new names are kept only for a caller that kept the old ones.
            if (!loaded.KeptNameBytes() || state == NewState::Summary) {
                ReadMapped(old, [&] { growth = WriteFileWithCube(loaded, old.bytes(), plan, threaded, progress); });
                threaded.finish();
                return;
            }
            NameCapturingSink capture(threaded, plan);
            ReadMapped(old, [&] { growth = WriteFileWithCube(loaded, old.bytes(), plan, capture, progress); });
            threaded.finish();
            names = capture.take();
        },
        fs);
    // From here the cube is in the file: a failure must not read as a refusal.
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    const std::string done = "the cube was inserted into " + loaded.FilePath + ", but ";
    if (stamp.size < 0) throw FileError(done + "the state of the new file could not be read. Open the file again.");
    try {
        SetGrowth(plan, std::move(growth));
        record.changeCount = ChangeCount(plan);
        return {DeriveFileWithCube(loaded, plan, std::move(names), stamp, state),
                M,
                plan.cells,
                std::move(mapped),
                plan.name,
                plan.box,
                plan.reference,
                std::move(record)};
    } catch (const std::exception& e) {
        throw FileError(done + "its new state could not be made (" + e.what() + "). Open the file again.");
    }
}

} // namespace velkar
