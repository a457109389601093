#include <gtest/gtest.h>

#include <random>

#include "storage/SpliceChain.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Random splices that fit a file of `size` bytes: insertions, removals and
// replacements, some at the very start or end, some touching each other.
SpliceList RandomSplices(std::mt19937& random, const Bytes& file) {
    SpliceList splices;
    std::int64_t at = 0;
    const auto size = static_cast<std::int64_t>(file.size());
    while (random() % 4 != 0) {
        const std::int64_t offset = at + static_cast<std::int64_t>(random() % 4);
        if (offset > size) break;
        const std::int64_t removed = std::min<std::int64_t>(random() % 4, size - offset);
        ByteSplice s{offset, {file.begin() + offset, file.begin() + offset + removed}, {}};
        for (unsigned i = random() % 4; i > 0; --i) s.inserted.push_back(static_cast<std::uint8_t>(random()));
        at = offset + removed;
        splices.push_back(std::move(s));
    }
    return splices;
}

// The chain's one change must make of the original what the changes make of
// it one after another, and its inverse must take that back.
TEST(SpliceChain, MakesWhatItsChangesMakeOneAfterAnother) {
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        std::mt19937 random(seed);
        Bytes original(random() % 12);
        for (std::uint8_t& b : original) b = static_cast<std::uint8_t>(random() % 3);
        SpliceChain chain(static_cast<std::int64_t>(original.size()));
        Bytes now = original;
        for (unsigned step = random() % 5; step > 0; --step) {
            const SpliceList splices = RandomSplices(random, now);
            chain.then(splices);
            now = ApplySplices(now, splices);
        }
        ASSERT_EQ(chain.size(), static_cast<std::int64_t>(now.size())) << "seed " << seed;
        const SpliceList whole = chain.splices(original);
        ASSERT_EQ(ApplySplices(original, whole), now) << "seed " << seed;
        ASSERT_EQ(ApplySplices(now, InvertSplices(whole)), original) << "seed " << seed;
    }
}

// Changes that keep their length make one that keeps it, so that it can be written in place.
TEST(SpliceChain, KeepsTheLengthOfChangesThatKeepIt) {
    const Bytes original{1, 2, 3, 4, 5, 6};
    SpliceChain chain(6);
    chain.then(SpliceList{{1, {2}, {9}}, {4, {5, 6}, {7, 7}}});
    chain.then(SpliceList{{1, {9, 3}, {2, 8}}});
    const SpliceList whole = chain.splices(original);
    EXPECT_TRUE(SplicesKeepLength(whole));
    EXPECT_EQ(ApplySplices(original, whole), (Bytes{1, 2, 8, 4, 7, 7}));
}

} // namespace
} // namespace velkar
