#pragma once
// The check of the references in cell records: each must name a whole record
// inside the section of its kind.
#include <array>
#include <cstdint>
#include <optional>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"
#include "model/Layout.h"
#include "model/ProblemCollector.h"

namespace velkar {

class ReferenceCheck {
public:
    // The check against the sections of `f`, which must outlive it.
    explicit ReferenceCheck(const CollisionFile& f);

    // Checks the `n` references of cell `k` that start at `first`, which
    // the caller has checked to lie inside `reader`'s bytes, and tells each
    // problem to `problems`.
    void check(const ByteReader& reader, std::int32_t k, std::int64_t first, std::int32_t n,
               ProblemCollector& problems) const {
        if (!hold(reader, first, n)) [[unlikely]]
            tell(reader, k, first, n, problems);
    }

private:
    // What a reference's kind code says, looked up once per reference (a
    // level holds millions): the kind, its section's size, and the record
    // size as a power of two times an odd factor, so that the boundary test
    // multiplies by the factor's inverse instead of dividing.
    struct CodeRule {
        std::optional<layout::CollisionKind> kind;
        std::int64_t sectionSize = 0;
        std::uint32_t lowBits = 0; // 2^shift - 1
        int shift = 0;
        std::uint32_t inverse = 0; // odd factor's inverse modulo 2^32
        std::uint32_t limit = 0;   // largest multiple's image: UINT32_MAX / odd factor

        // Whether `offset` is a multiple of the record size.
        bool onBoundary(std::uint32_t offset) const {
            return (offset & lowBits) == 0 && (offset >> shift) * inverse <= limit;
        }
    };

    // Whether every reference holds. Kept apart from the messages, so that a
    // walk's common case is a short loop that holds its values in registers.
    bool hold(const ByteReader& reader, std::int64_t first, std::int32_t n) const {
        bool hold = true;
        for (std::int32_t a = 0; a < n; ++a) {
            const layout::CellReference ref = layout::DecodeReference(reader.word(first + 4 * std::int64_t{a}));
            const CodeRule& rule = rules_[ref.kindCode];
            // A code of no kind has an empty section, which nothing lies inside.
            hold &= static_cast<std::int64_t>(ref.recordOffset) < rule.sectionSize && rule.onBoundary(ref.recordOffset);
        }
        return hold;
    }

    // Tells the problems of a cell whose references do not all hold.
    [[gnu::cold, gnu::noinline]] void tell(const ByteReader& reader, std::int32_t k, std::int64_t first, std::int32_t n,
                                           ProblemCollector& problems) const;

    const CollisionFile& f_;
    std::array<CodeRule, 256> rules_{};
};

} // namespace velkar
