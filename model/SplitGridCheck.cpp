/*
 * Runs the two-thread grid check. walk publishes block starts through known_, while walk and help
 * claim stretches through next_ and check each one once all its blocks are known. A failed walk
 * sets known_ to kFailed, so waiting helpers return.
 */
#include "model/SplitGridCheck.h"

#include <algorithm>

#include "model/GridWalk.h"

namespace velkar {

// blocks_ and stretches_ round up: 130 blocks make three stretches of 64, 64 and 2 blocks. starts_
// holds one more slot, for the grid's end.
SplitGridCheck::SplitGridCheck(const CollisionFile& f, const ByteReader& reader, std::size_t limit)
    : f_(f),
      reader_(reader),
      limit_(limit),
      references_(f),
      cells_(f.CellCountX * f.CellCountZ),
      blocks_((static_cast<std::size_t>(cells_) + kWalkBlock - 1) / kWalkBlock),
      starts_(blocks_ + 1),
      stretches_((blocks_ + kBlocksPerStretch - 1) / kBlocksPerStretch) {}

std::int64_t SplitGridCheck::walk() {
    std::int64_t end = 0;
    try {
        end = WalkCellGridInBlocks(
            reader_, f_.GridStart, cells_,
            [&](std::int32_t k, std::int64_t at) {
                const auto block = static_cast<std::size_t>(k - 1) / kWalkBlock;
                starts_[block] = at;
                // Every block before this one has passed.
                if (block % kBlocksPerStretch == 0) {
                    // Publishing only at a stretch's first block is enough, since helpers wait for
                    // whole stretches; the release makes the starts_ entries written so far
                    // visible to them.
                    known_.store(block, std::memory_order_release);
                    known_.notify_all();
                }
            },
            [](std::int32_t, std::int64_t, std::int32_t) { return true; });
    } catch (...) {
        // Wakes waiting helpers before the error leaves, so none of them waits for blocks that
        // will never come.
        abandon();
        throw;
    }
    starts_[blocks_] = end;
    known_.store(blocks_, std::memory_order_release);
    known_.notify_all();
    while (checkNext()) {}
    return end;
}

void SplitGridCheck::abandon() {
    // A finished walk keeps blocks_, so helpers still complete every stretch.
    if (known_.load(std::memory_order_acquire) == blocks_) return;
    known_.store(kFailed, std::memory_order_release);
    known_.notify_all();
}

void SplitGridCheck::help() {
    while (checkNext()) {}
}

bool SplitGridCheck::checkNext() {
    const std::size_t stretch = next_.fetch_add(1, std::memory_order_relaxed);
    if (stretch >= stretches_.size()) return false;
    const std::size_t first = stretch * kBlocksPerStretch, end = std::min(first + kBlocksPerStretch, blocks_);
    for (;;) {
        const std::uint64_t known = known_.load(std::memory_order_acquire);
        if (known == kFailed) return false;
        if (known >= end) break;
        // Sleeps until known_ differs from the value read. The loop reads it again, because it may
        // have moved less far than this stretch needs.
        known_.wait(known, std::memory_order_acquire);
    }
    ProblemCollector problems(stretches_[stretch], limit_);
    const auto firstCell = static_cast<std::int32_t>(first * kWalkBlock + 1);
    const auto lastCell = static_cast<std::int32_t>(std::min<std::size_t>(end * kWalkBlock, cells_));
    WalkCellRangeInBlocks(
        reader_, starts_[first], firstCell, lastCell, [](std::int32_t, std::int64_t) {},
        [&](std::int32_t k, std::int64_t at, std::int32_t n) {
            references_.check(reader_, k, at + layout::kCellHeaderSize, n, problems);
            return true;
        });
    return true;
}

void SplitGridCheck::joinInto(ProblemCollector& problems) {
    for (FileCheckReport& stretch : stretches_) problems.append(std::move(stretch));
}

} // namespace velkar
