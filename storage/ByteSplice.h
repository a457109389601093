#pragma once
// A change to a file's bytes written as the stretches it replaces, so that it
// can be applied, inverted and applied again without a copy of the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "storage/AtomicReplace.h"

namespace velkar {

// At `offset` of the file before the change, the bytes `removed` give way to
// `inserted`. A length-keeping splice has removed and inserted of one size.
struct ByteSplice {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> removed;
    std::vector<std::uint8_t> inserted;

    friend bool operator==(const ByteSplice&, const ByteSplice&) = default;
};

// A whole change: splices in ascending order of offset that do not overlap
// (one may end where the next begins).
using SpliceList = std::vector<ByteSplice>;

// True when the splices are in order, do not overlap and lie inside a file of
// `fileSize` bytes.
bool SplicesFit(std::span<const ByteSplice> splices, std::int64_t fileSize);

// True when every splice keeps its length, so that the change can be written
// in place.
bool SplicesKeepLength(std::span<const ByteSplice> splices);

// True when `before` holds each splice's removed bytes at its offset.
bool SplicesMatch(std::span<const ByteSplice> splices, std::span<const std::uint8_t> before);

// The size of the file after the change, for a file of `fileSize` bytes before it.
std::int64_t SplicedSize(std::span<const ByteSplice> splices, std::int64_t fileSize);

// The change that takes the file after `splices` back to the file before
// them: each splice moved to its offset in the changed file, with removed and
// inserted swapped.
SpliceList InvertSplices(std::span<const ByteSplice> splices);
// The same, in place: `splices` become their inverse, with no copy of their
// bytes (inverting twice gives them back).
void InvertSplicesInPlace(SpliceList& splices);

// Writes `before` with the splices applied into `sink`, in one pass. The
// splices must fit and match `before` (SplicesFit, SplicesMatch); throws
// std::invalid_argument, having written nothing, when they do not.
void WriteSpliced(std::span<const std::uint8_t> before, std::span<const ByteSplice> splices, ByteSink& sink);

// `before` with the splices applied, in memory. Throws as WriteSpliced.
std::vector<std::uint8_t> ApplySplices(std::span<const std::uint8_t> before, std::span<const ByteSplice> splices);

} // namespace velkar
