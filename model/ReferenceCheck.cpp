/*
 * Builds, for each kind code, the rule the fast reference test uses, and spells out the problems
 * of a cell whose references failed that test. The constructor fills all 256 rules once. tell then
 * rereads each reference of the cell and reports only those that do not hold.
 */
#include "model/ReferenceCheck.h"

#include <climits>
#include <string>

namespace velkar {
using namespace layout;

ReferenceCheck::ReferenceCheck(const CollisionFile& f) : f_(f) {
    for (unsigned code = 0; code < 256; ++code) {
        CodeRule& rule = rules_[code];
        rule.kind = KindFromCode(static_cast<std::uint8_t>(code));
        if (!rule.kind) continue;
        auto size = static_cast<std::uint32_t>(Info(*rule.kind).recordSize);
        rule.sectionSize = static_cast<std::int64_t>(f.Count(*rule.kind)) * size;
        // Splits the record size into 2^shift times an odd factor: 24 gives shift 3, lowBits 7 and
        // factor 3.
        while (size % 2 == 0) {
            size /= 2;
            ++rule.shift;
        }
        rule.lowBits = (std::uint32_t{1} << rule.shift) - 1;
        std::uint32_t inverse = size; // Newton's steps double the correct low bits: 3, 6, 12, 24, 48
        // An odd number is its own inverse modulo 8, and each step doubles the count of correct
        // low bits, so four steps cover all 32.
        for (int step = 0; step < 4; ++step) inverse *= 2 - size * inverse;
        rule.inverse = inverse;
        // A multiple of the odd factor, times its inverse, lands at or below this; any other value
        // lands above it.
        rule.limit = UINT32_MAX / size;
    }
}

void ReferenceCheck::tell(const ByteReader& reader, std::int32_t k, std::int64_t first, std::int32_t n,
                          ProblemCollector& problems) const {
    for (std::int32_t a = 0; a < n; ++a) {
        const std::int64_t at = first + 4 * static_cast<std::int64_t>(a);
        const CellReference ref = DecodeReference(reader.word(at));
        const CodeRule& rule = rules_[ref.kindCode];
        const bool inside = static_cast<std::int64_t>(ref.recordOffset) < rule.sectionSize;
        // A reference that holds is skipped, since the cheap test only said that some reference in
        // the cell failed.
        if (inside && rule.onBoundary(ref.recordOffset)) continue;
        auto where = [&] { return "cell " + std::to_string(k) + ", reference " + std::to_string(a + 1) + ": "; };
        if (!rule.kind) {
            problems.add(at, [&] { return where() + "unknown kind code " + HexByte(ref.kindCode); });
            continue;
        }
        const KindInfo& info = Info(*rule.kind);
        // One reference can get both problems: off a record boundary and past its section's end.
        if (!rule.onBoundary(ref.recordOffset))
            problems.add(at, [&] {
                return where() + std::string(info.name) + " record offset " + std::to_string(ref.recordOffset) +
                       " is not on a record boundary (records of " + std::to_string(info.recordSize) + " bytes)";
            });
        if (static_cast<std::int64_t>(ref.recordOffset) + info.recordSize > rule.sectionSize)
            problems.add(at, [&] {
                return where() + std::string(info.name) + " record offset " + std::to_string(ref.recordOffset) +
                       " lies outside the section of " + std::to_string(f_.Count(*rule.kind)) + " records (" +
                       std::to_string(rule.sectionSize) + " bytes)";
            });
    }
}

} // namespace velkar
