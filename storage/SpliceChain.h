#pragma once
// Several changes made one after another, kept as one change of the file
// before the first.
#include <cstdint>
#include <span>
#include <vector>

#include "storage/ByteSplice.h"

namespace velkar {

// The file after a chain of changes, as stretches of the original file and
// bytes that the changes put in, in order.
class SpliceChain {
public:
    // The chain of no change to a file of `size` bytes.
    explicit SpliceChain(std::int64_t size);

    // Adds the change `splices`, made to the file the chain leads to so far
    // (they must fit it: SplicesFit). Throws std::invalid_argument, changing
    // nothing, when they do not.
    void then(std::span<const ByteSplice> splices);

    // The whole chain as one change of `original` (the file of the size the
    // chain began with): one splice for each stretch between the kept stretches
    // of the original, with the bytes it removed and those that replace them.
    SpliceList splices(std::span<const std::uint8_t> original) const;

    // The size of the file the chain leads to.
    std::int64_t size() const { return size_; }

private:
    // A stretch of the original [from, to) or, when `literal` is set, the
    // bytes at `literal` of bytes_ [from, to).
    struct Piece {
        bool literal = false;
        std::int64_t from = 0, to = 0;
        std::int64_t length() const { return to - from; }
    };
    // Appends `piece`, joined to the last one when it follows on from it.
    void append(std::vector<Piece>& pieces, Piece piece) const;

    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> bytes_; // the bytes the changes put in
    std::int64_t size_ = 0;
};

} // namespace velkar
