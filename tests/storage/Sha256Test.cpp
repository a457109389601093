/*
 * Checks SHA-256 digests against fixed vectors and checks that feeding the same bytes to update in
 * pieces of any size gives the digest that the one-shot Of gives. Both tests read only through Of,
 * Hex, update and finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Sha256.h"

namespace velkar {
namespace {

// Views the string's characters as bytes without copying, so the span is valid only while `text`
// lives.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The standard test vectors, and lengths around the 55/56/64-byte padding edges.
TEST(Sha256, GivesTheStandardDigests) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
         "rstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Streams only the input's size on failure, which names the case without printing a million
    // characters.
    for (const auto& c : cases) EXPECT_EQ(Sha256::Hex(Sha256::Of(BytesOf(c.input))), c.digest) << c.input.size();
}

TEST(Sha256, GivesTheSameDigestWhateverTheStretchesItIsFedIn) {
    std::vector<std::uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // 55 and 56 lie on either side of the point where the padding and 8-byte length no longer fit
    // in the last 64-byte block; 63, 64 and 65 lie around a block boundary.
    for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 300u}) {
        const std::span<const std::uint8_t> all(data.data(), length);
        for (std::size_t step : {1u, 13u, 64u}) {
            Sha256 hash;
            // The last piece is cut short: length 55 in steps of 13 is fed as 13, 13, 13, 13 and
            // 3.
            for (std::size_t at = 0; at < length; at += step) hash.update(all.subspan(at, std::min(step, length - at)));
            EXPECT_EQ(hash.finish(), Sha256::Of(all)) << length << " in steps of " << step;
        }
    }
}

} // namespace
} // namespace velkar
