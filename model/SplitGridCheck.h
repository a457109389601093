#pragma once
// The check of a large cell grid by two threads. Each record's place follows
// from the count before it, so one walk of the records' chain must go first;
// checking the references takes longer than that walk. So one thread walks
// the chain, telling where each block of cells begins, and both threads
// check the references of stretches of blocks whose places are known, each
// walking its stretch again. Each stretch keeps its own problems, joined in
// file order at the end.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"
#include "model/FileCheck.h"
#include "model/ReferenceCheck.h"

namespace velkar {

class SplitGridCheck {
public:
    // The check of the grid that `f` (a summary parse) places in `reader`'s
    // bytes; both must outlive it. Lists at most `limit` problems.
    SplitGridCheck(const CollisionFile& f, const ByteReader& reader, std::size_t limit);

    // On one thread: walks the chain of records, checking each lies inside
    // the bytes, then checks stretches until none is left; returns where the
    // last record ends. Throws FormatError at the first record refused.
    std::int64_t walk();

    // On the walking thread, when walk() was left without returning or
    // throwing (a guard jumped out of it): lets help() return.
    void abandon();

    // On another thread, at any time: checks stretches as their places
    // become known, until none is left or the walk failed. Throws
    // FormatError only when the file changed under the walk.
    void help();

    // After walk() returned and help() ended: the problems of the
    // references, in file order, added to `problems`.
    void joinInto(ProblemCollector& problems);

private:
    // Claims the next stretch and checks it; false when none is left or the
    // walk failed.
    bool checkNext();

    static constexpr std::size_t kBlocksPerStretch = 64;
    static constexpr std::uint64_t kFailed = UINT64_MAX;

    const CollisionFile& f_;
    const ByteReader& reader_;
    std::size_t limit_;
    ReferenceCheck references_;
    std::int32_t cells_;
    std::size_t blocks_;                     // of kWalkBlock cells, the last one perhaps short
    std::vector<std::int64_t> starts_;       // where each block's first record lies, then where the grid ends
    std::vector<FileCheckReport> stretches_; // the problems of each stretch
    std::atomic<std::uint64_t> known_{0};    // blocks whose records passed the walk, or kFailed
    std::atomic<std::size_t> next_{0};       // the next stretch to claim
};

} // namespace velkar
