#pragma once
// How `names --json` writes each name: one JSON line {"index", "name",
// "bytes"}, put straight into a buffer. Each byte of a name goes by one
// lookup, as its character in the file's code page escaped as the JSON
// library escapes it, so that a million names print about as fast as their
// text and need no object each.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/Layout.h"
#include "text/CodePageTable.h"

namespace velkar::cli {

class JsonNameLines {
public:
    explicit JsonNameLines(const CodePageTable& page);

    // Writes the line of name `index`, whose bytes are `raw` (at most
    // layout::kNameWindow of them), ending in a line feed, to `to` and returns
    // the end of what it wrote. It writes at most kRoom bytes from `to`.
    char* Put(char* to, std::size_t index, std::string_view raw) const;

    // A byte's text ("\u0001" is the longest) is copied as kPerByte bytes.
    static constexpr std::size_t kPerByte = 8;
    static constexpr std::size_t kRoom = 64 + layout::kNameWindow * (kPerByte + 2);

private:
    std::array<std::array<char, kPerByte>, 256> text_{};
    std::array<std::uint8_t, 256> length_{};
};

} // namespace velkar::cli
