/*
 * Represents the file after successive splice lists as pieces, each a stretch of the original file
 * or of bytes_, one growing buffer of inserted bytes. then walks the old pieces in step with the
 * new splices, keeping stretches between them and adding one literal piece per splice. splices
 * turns the pieces back into one splice list against the original.
 */
#include "storage/SpliceChain.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velkar {

SpliceChain::SpliceChain(std::int64_t size) : size_(size) {
    // An empty file starts with no pieces.
    if (size > 0) pieces_.push_back({false, 0, size});
}

void SpliceChain::append(std::vector<Piece>& pieces, Piece piece) const {
    if (piece.length() == 0) return;
    // Joining keeps the list short: original [0,5) followed by [5,9) becomes one piece [0,9).
    if (!pieces.empty() && pieces.back().literal == piece.literal && pieces.back().to == piece.from) {
        pieces.back().to = piece.to;
        return;
    }
    pieces.push_back(piece);
}

void SpliceChain::then(std::span<const ByteSplice> splices) {
    // The check comes before any change, so a throw leaves the chain as it was.
    if (!SplicesFit(splices, size_)) throw std::invalid_argument("the change does not fit the file it is made to");
    std::vector<Piece> next;
    next.reserve(pieces_.size() + 2 * splices.size());
    std::size_t p = 0;      // the piece that holds position `at`
    std::int64_t start = 0; // where piece p begins in the file the chain leads to
    std::int64_t at = 0;    // how far that file has been taken over
    // Takes the file's bytes [at, to) over, or skips them.
    auto walk = [&](std::int64_t to, bool keep) {
        while (at < to) {
            const Piece& piece = pieces_[p];
            const std::int64_t end = start + piece.length();
            const std::int64_t upTo = std::min(end, to);
            // A piece of original [10,20) that starts at position 100, walked from 103 to 107,
            // keeps original [13,17).
            if (keep) append(next, {piece.literal, piece.from + (at - start), piece.from + (upTo - start)});
            at = upTo;
            if (at == end) {
                start = end;
                ++p;
            }
        }
    };
    for (const ByteSplice& s : splices) {
        walk(s.offset, true);
        walk(s.offset + static_cast<std::int64_t>(s.removed.size()), false);
        // Inserted bytes are always appended to bytes_; an empty insertion makes a zero-length
        // piece that append drops.
        const auto from = static_cast<std::int64_t>(bytes_.size());
        bytes_.insert(bytes_.end(), s.inserted.begin(), s.inserted.end());
        append(next, {true, from, static_cast<std::int64_t>(bytes_.size())});
    }
    walk(size_, true);
    pieces_ = std::move(next);
    size_ = SplicedSize(splices, size_);
}

SpliceList SpliceChain::splices(std::span<const std::uint8_t> original) const {
    SpliceList result;
    std::int64_t kept = 0; // the end of the last kept stretch of the original
    std::vector<std::uint8_t> inserted;
    auto close = [&](std::int64_t to) {
        // A gap with nothing removed and nothing inserted makes no splice.
        if (to == kept && inserted.empty()) return;
        result.push_back({kept,
                          {original.begin() + kept, original.begin() + to},
                          std::exchange(inserted, std::vector<std::uint8_t>{})});
    };
    for (const Piece& piece : pieces_) {
        if (piece.literal) {
            inserted.insert(inserted.end(), bytes_.begin() + piece.from, bytes_.begin() + piece.to);
            continue;
        }
        // Pieces original [0,3), literal, original [6,10) give one splice at 3 removing [3,6) and
        // inserting the literal bytes.
        close(piece.from);
        kept = piece.to;
    }
    close(static_cast<std::int64_t>(original.size()));
    return result;
}

} // namespace velkar
