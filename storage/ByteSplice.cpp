/*
 * Checks, sizes, inverts and applies ordered lists of byte splices against a file's bytes.
 * SplicesFit and SplicesMatch guard WriteSpliced, which streams each unchanged stretch and each
 * inserted run to a sink in one pass, and ApplySplices gathers that stream in memory. Inversion
 * moves each splice by how much the earlier splices grew or shrank the file, so the inverse
 * applied to the changed file gives the original back.
 */
#include "storage/ByteSplice.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velkar {

bool SplicesFit(std::span<const ByteSplice> splices, std::int64_t fileSize) {
    // The end of the previous splice's removed bytes: an offset below it means overlap or
    // disorder, while an offset equal to it (adjacent splices) passes; starting at zero also
    // rejects a negative offset.
    std::int64_t end = 0;
    for (const ByteSplice& s : splices) {
        if (s.offset < end || s.offset > fileSize) return false;
        // Comparing the room left after the offset, rather than adding offset and size, cannot
        // overflow; the line above already ensured the room is not negative.
        if (static_cast<std::uint64_t>(fileSize - s.offset) < s.removed.size()) return false;
        end = s.offset + static_cast<std::int64_t>(s.removed.size());
    }
    return true;
}

bool SplicesKeepLength(std::span<const ByteSplice> splices) {
    return std::all_of(splices.begin(), splices.end(),
                       [](const ByteSplice& s) { return s.removed.size() == s.inserted.size(); });
}

bool SplicesMatch(std::span<const ByteSplice> splices, std::span<const std::uint8_t> before) {
    if (!SplicesFit(splices, static_cast<std::int64_t>(before.size()))) return false;
    return std::all_of(splices.begin(), splices.end(), [&](const ByteSplice& s) {
        return std::equal(s.removed.begin(), s.removed.end(), before.begin() + s.offset);
    });
}

std::int64_t SplicedSize(std::span<const ByteSplice> splices, std::int64_t fileSize) {
    for (const ByteSplice& s : splices)
        fileSize += static_cast<std::int64_t>(s.inserted.size()) - static_cast<std::int64_t>(s.removed.size());
    return fileSize;
}

SpliceList InvertSplices(std::span<const ByteSplice> splices) {
    SpliceList inverse;
    inverse.reserve(splices.size());
    std::int64_t shift = 0; // how far the changed file has moved the bytes after the splices seen so far
    for (const ByteSplice& s : splices) {
        // With {offset 2, remove 1, insert 3} then {offset 10, remove 2, insert 0}, the first
        // inverse stays at 2, shift becomes 2, and the second inverse lands at 12, removing
        // nothing and inserting the 2 bytes back.
        inverse.push_back({s.offset + shift, s.inserted, s.removed});
        shift += static_cast<std::int64_t>(s.inserted.size()) - static_cast<std::int64_t>(s.removed.size());
    }
    return inverse;
}

void InvertSplicesInPlace(SpliceList& splices) {
    std::int64_t shift = 0;
    for (ByteSplice& s : splices) {
        // Taken before the swap, since afterwards the two sizes are reversed.
        const std::int64_t grows = static_cast<std::int64_t>(s.inserted.size()) -
                                   static_cast<std::int64_t>(s.removed.size());
        s.offset += shift;
        std::swap(s.removed, s.inserted);
        shift += grows;
    }
}

void WriteSpliced(std::span<const std::uint8_t> before, std::span<const ByteSplice> splices, ByteSink& sink) {
    // Checked before anything is written, so the sink never receives a partial result.
    if (!SplicesMatch(splices, before))
        throw std::invalid_argument("the change does not fit the bytes it is applied to");
    std::size_t at = 0;
    for (const ByteSplice& s : splices) {
        const auto offset = static_cast<std::size_t>(s.offset);
        // Copies the unchanged stretch since the previous splice; nothing when the splices are
        // adjacent.
        if (offset > at) sink.write(before.subspan(at, offset - at));
        if (!s.inserted.empty()) sink.write(s.inserted);
        at = offset + s.removed.size();
    }
    if (at < before.size()) sink.write(before.subspan(at));
}

std::vector<std::uint8_t> ApplySplices(std::span<const std::uint8_t> before, std::span<const ByteSplice> splices) {
    struct VectorSink : ByteSink {
        std::vector<std::uint8_t> bytes;
        void write(std::span<const std::uint8_t> b) override { bytes.insert(bytes.end(), b.begin(), b.end()); }
    } sink;
    // Reserves the exact final size, so the writes below never reallocate.
    sink.bytes.reserve(static_cast<std::size_t>(SplicedSize(splices, static_cast<std::int64_t>(before.size()))));
    WriteSpliced(before, splices, sink);
    return std::move(sink.bytes);
}

} // namespace velkar
