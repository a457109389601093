#pragma once
// How `names` prints each byte of a name: its character in the file's code
// page as UTF-8, with control characters and the backslash escaped (see
// EscapeName) unless the names are separated by NUL. One lookup a byte, so that a million names
// print in about the time it takes to read them.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/ObjectNameList.h"
#include "text/CodePageTable.h"

namespace velkar::cli {

class ShownBytes {
public:
    // Every byte's text is at most this long.
    static constexpr std::size_t kMaxPerByte = 4;

    ShownBytes(const CodePageTable& page, bool escape);

    // Writes `raw` as shown to `to` and returns the end of what it wrote. The
    // text takes at most kMaxPerByte × raw.size() bytes, but up to
    // kMaxPerByte − 1 more bytes after it may be overwritten.
    char* Put(char* to, std::string_view raw) const;

    // Writes the name in `window` (see VisibleName) as shown to `to` and
    // returns the end of what it wrote; it may overwrite up to kNameSlack
    // bytes after that end. A name of plain ASCII, as most are, goes whole.
    char* PutName(char* to, ObjectName window) const;
    static constexpr std::size_t kNameSlack = layout::kNameWindow;

private:
    std::array<std::array<char, kMaxPerByte>, 256> text_{};
    std::array<std::uint8_t, 256> length_{};
    bool plainAscii_ = true;        // printable ASCII but the backslash shows as itself, as in every page so far
    bool backslashAsItself_ = true; // and the backslash too (it is escaped when the controls are)
};

} // namespace velkar::cli
