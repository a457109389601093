/*
 * Plans a batch of edits as one list of splices of the file's original bytes. When every edit is
 * an add-cube, PlanEditBatch passes them all to PlanCubeBatch at once against the original bytes.
 * Otherwise it keeps a working copy and groups consecutive add-cube edits into runs. Before each
 * run or single edit it parses the copy again, plans splices against that parse, adds them to a
 * SpliceChain and applies them to the copy, so that each edit sees what the edits before it left.
 * At the end the chain restates everything as splices of the original. A refusal from any planner
 * is thrown again as a FormatError with the same kind and offset, its message led by the edit's
 * `where`.
 */
#include "session/EditBatch.h"

#include <utility>

#include "base/Error.h"
#include "insert/CubeChange.h"
#include "insert/CubeRemoval.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "search/CellLocator.h"
#include "search/RecordRestore.h"
#include "storage/SpliceChain.h"
#include "text/NumberText.h"

namespace velkar {
namespace {

using namespace layout;

// Runs `plan` for the edit that `where` names; its refusal is led by `where`.
template <typename Plan>
auto Planned(const std::string& where, Plan plan) {
    try {
        return plan();
    } catch (const Error& e) {
        // Only the message changes. The error's kind and offset are kept, so a caller can still
        // tell a past-the-end refusal from others.
        throw FormatError(e.kind(), where + ": " + e.what(), e.offset());
    }
}

// Length-keeping splices that write `bytes` at `offset` of `current`.
SpliceList Overwrite(std::span<const std::uint8_t> current, std::int64_t offset, std::vector<std::uint8_t> bytes) {
    const auto from = current.begin() + offset;
    // The removed bytes are the ones currently at the stretch, so removed and inserted are the
    // same length and no byte after them moves.
    return {{offset, {from, from + static_cast<std::ptrdiff_t>(bytes.size())}, std::move(bytes)}};
}

// Blanks the record that entry `edit.entry` of `edit.kind`'s list of the
// cell at the edit's point names, as klztool delete does.
SpliceList Blank(const CollisionFile& f, std::span<const std::uint8_t> bytes, const BatchEdit& edit) {
    const KindInfo& info = Info(edit.kind);
    // A point outside every cell has no list to number entries from, so it is refused before
    // anything is read.
    const std::optional<std::int32_t> cell = LocateCell(f, edit.x, edit.z);
    if (!cell) throw FormatError("the point " + edit.point + " lies in no cell; nothing was written");
    const ByteReader reader(bytes);
    // The entries of the kind's list, as a search lists them.
    std::vector<std::uint32_t> listed;
    const CellPlace place = CellLookup(f, bytes).at(*cell);
    const std::int32_t n = place.count;
    // Builds the list the same way a search does. References of other kinds are skipped. So are
    // references beyond the kind's list capacity, and references whose record would run past the
    // end of the file. This keeps entry numbers the same as the ones the user saw.
    for (std::int32_t a = 0; a < n; ++a) {
        const CellReference ref = DecodeReference(
            reader.u32(std::int64_t{place.offset} + kCellHeaderSize + 4 * std::int64_t{a}, "reference"));
        const std::optional<CollisionKind> kind = KindFromCode(ref.kindCode);
        if (kind != edit.kind || static_cast<int>(listed.size()) >= info.listCapacity) continue;
        if (std::int64_t{f.SectionStart(*kind)} + ref.recordOffset + info.recordSize > f.FileSize) continue;
        listed.push_back(ref.recordOffset);
    }
    // `entry` counts from 1, so an entry equal to the list's length names its last item.
    if (edit.entry > static_cast<std::int64_t>(listed.size()))
        throw FormatError("no such entry: cell " + std::to_string(*cell) + " lists " + std::to_string(listed.size()) +
                          " " + std::string(info.name) + " entries, not " + std::to_string(edit.entry) +
                          "; nothing was written");
    const std::uint32_t recordOffset = listed[static_cast<std::size_t>(edit.entry - 1)];
    // This check is stricter than the end-of-file test above: the record must lie wholly inside
    // its own section.
    if (!RecordInSection(f, edit.kind, recordOffset))
        throw FormatError(std::string(info.name) + " entry " + std::to_string(edit.entry) + " names record offset " +
                          std::to_string(recordOffset) + ", which does not lie wholly inside the " +
                          std::string(info.name) + " section of " + std::to_string(f.Count(edit.kind)) +
                          " records; nothing was written");
    if (!OnRecordBoundary(edit.kind, recordOffset))
        throw FormatError(std::string(info.name) + " entry " + std::to_string(edit.entry) + " names record offset " +
                          std::to_string(recordOffset) + ", which is not on a record boundary (records of " +
                          std::to_string(info.recordSize) + " bytes); nothing was written");
    const std::int64_t at = std::int64_t{f.SectionStart(edit.kind)} + recordOffset;
    SpliceList splices;
    // Adds one zeroing splice for each cleared stretch, both ends included. Example: stretch 4..7
    // writes 4 zero bytes at `at + 4`. Bytes outside the stretches are left as they are, which is
    // what RestoreRefusal later compares against.
    for (int s = 0; s < info.clearedCount; ++s) {
        const ByteStretch& stretch = info.cleared[s];
        SpliceList zero =
            Overwrite(bytes, at + stretch.first,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(stretch.last - stretch.first + 1)));
        // Overwrite returns a one-splice list, and its single splice is moved out.
        splices.push_back(std::move(zero.front()));
    }
    return splices;
}

// Writes a blanked record back, as klztool restore does.
SpliceList Restore(const CollisionFile& f, std::span<const std::uint8_t> bytes, const BatchEdit& edit) {
    const KindInfo& info = Info(edit.kind);
    const std::string what = std::string(info.name) + " record " + std::to_string(edit.index);
    // The same refusals as RestoreRecord, but the record is checked against the in-memory bytes.
    // That way a Delete earlier in the same batch counts as blanking.
    if (edit.index < 0 || edit.index >= f.Count(edit.kind))
        throw FormatError(ErrorKind::InputRefused, "the " + std::string(info.name) + " section holds " +
                                                       std::to_string(f.Count(edit.kind)) +
                                                       " records, so there is no record " + std::to_string(edit.index) +
                                                       "; nothing was written");
    const std::int64_t at = std::int64_t{f.SectionStart(edit.kind)} + edit.index * info.recordSize;
    if (at + info.recordSize > f.FileSize)
        throw FormatError(ErrorKind::PastEnd, what + " reaches past the end of the file; nothing was written");
    const auto record = bytes.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(info.recordSize));
    // A refusal also guarantees that `saved` is exactly one record long, so the Overwrite below
    // replaces just that record.
    if (auto why = RestoreRefusal(edit.kind, record, edit.saved))
        throw FormatError(ErrorKind::InputRefused, "cannot restore " + what + ": " + *why + "; nothing was written");
    return Overwrite(bytes, at, edit.saved);
}

// Writes the size limit that the edit's text reads as, as klztool set-size-limit does.
SpliceList SizeLimit(const CollisionFile& f, std::span<const std::uint8_t> bytes, const BatchEdit& edit) {
    // An empty result means the text reads as a number beyond the range of a float.
    const std::optional<float> number = ReadSizeLimitNumber(edit.text);
    if (!number)
        throw FormatError(ErrorKind::InputRefused,
                          "\"" + edit.text + "\" is beyond the range of numbers; nothing was written");
    std::vector<std::uint8_t> value(4);
    PutF32(value.data(), *number);
    // The limit is 4 bytes at `kSizeLimit` past the data offset.
    return Overwrite(bytes, std::int64_t{f.DataOffset} + kSizeLimit, std::move(value));
}

// The cubes of the add-cube edits [first, last).
std::vector<BatchCube> Cubes(std::span<const BatchEdit> edits) {
    std::vector<BatchCube> cubes;
    cubes.reserve(edits.size());
    // The third field is the inverse of `noCells`.
    for (const BatchEdit& edit : edits) cubes.push_back({edit.shape, edit.outsideGrid, !edit.noCells});
    return cubes;
}

// Plans the add-cube edits `run` against `bytes`, adding the cubes to `plan`.
SpliceList AddCubes(const CollisionFile& f, std::span<const std::uint8_t> bytes, std::span<const BatchEdit> run,
                    BatchPlan& plan) {
    const std::vector<BatchCube> cubes = Cubes(run);
    std::size_t at = 0;
    try {
        // PlanCubeBatch is handed `at` by reference. The catch uses it to pick the edit whose
        // `where` leads the message, and an index at or past the end falls back to the run's last
        // edit.
        CubeBatch batch = PlanCubeBatch(f, bytes, cubes, at);
        // Cubes are appended run after run, so `plan.cubes` keeps batch order.
        plan.cubes.insert(plan.cubes.end(), std::make_move_iterator(batch.cubes.begin()),
                          std::make_move_iterator(batch.cubes.end()));
        return std::move(batch.splices);
    } catch (const Error& e) {
        throw FormatError(e.kind(), run[std::min(at, run.size() - 1)].where + ": " + e.what(), e.offset());
    }
}

// The change of one edit other than add-cube.
SpliceList PlanOne(const CollisionFile& f, std::span<const std::uint8_t> bytes, const BatchEdit& edit) {
    return Planned(edit.where, [&] {
        switch (edit.op) {
        case BatchOp::SetCube: return PlanCubeChange(f, bytes, edit.record, edit.shape).splices;
        case BatchOp::RemoveCube: return PlanCubeRemoval(f, bytes, edit.record).splices;
        case BatchOp::Delete: return Blank(f, bytes, edit);
        case BatchOp::Restore: return Restore(f, bytes, edit);
        case BatchOp::SetSizeLimit: return SizeLimit(f, bytes, edit);
        // Add-cube never arrives here, because PlanEditBatch sends every add-cube to AddCubes.
        case BatchOp::AddCube: break;
        }
        return SpliceList{};
    });
}

} // namespace

BatchPlan PlanEditBatch(const CollisionFile& opened, std::span<const std::uint8_t> original,
                        std::span<const BatchEdit> edits) {
    BatchPlan plan;
    // Counts are indexed by the enum's value, which is why `kBatchOpCount` must match the number
    // of BatchOp values.
    for (const BatchEdit& edit : edits) ++plan.counts[static_cast<std::size_t>(edit.op)];
    // An empty batch also takes this path, since both sides are then zero.
    if (plan.counts[static_cast<std::size_t>(BatchOp::AddCube)] == edits.size()) {
        plan.streamed = true;
        plan.splices = AddCubes(opened, original, edits, plan);
        return plan;
    }
    // The working copy that each step parses and then updates.
    std::vector<std::uint8_t> current(original.begin(), original.end());
    SpliceChain chain(static_cast<std::int64_t>(current.size()));
    for (std::size_t first = 0; first < edits.size();) {
        // Extends `last` over consecutive add-cube edits so that they are planned as one run. Any
        // other op is a run of one edit.
        std::size_t last = first + 1;
        if (edits[first].op == BatchOp::AddCube)
            while (last < edits.size() && edits[last].op == BatchOp::AddCube) ++last;
        // The copy is parsed again with Checked depth at every step, so that name offsets and cell
        // tables match the bytes the earlier edits left. `opened` is not used on this path.
        const CollisionFile f = Planned(edits[first].where,
                                        [&] { return ParseCollisionFile(current, ParseDepth::Checked); });
        const SpliceList splices = edits[first].op == BatchOp::AddCube
                                       ? AddCubes(f, current, edits.subspan(first, last - first), plan)
                                       : PlanOne(f, current, edits[first]);
        chain.then(splices);
        // The next parse must see this edit's result, or later edits would be planned against
        // stale offsets.
        current = ApplySplices(current, splices);
        first = last;
    }
    // Composes the chained steps into splices of `original`, ready for one write and one history
    // entry.
    plan.splices = chain.splices(original);
    return plan;
}

} // namespace velkar
