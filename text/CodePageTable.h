#pragma once
// The characters of a single-byte code page as one table of 256 UTF-8 texts,
// so that names are decoded by lookup rather than a conversion per byte.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velkar {

class CodePageTable {
public:
    // The table of `codePage`, built through iconv on first use and kept for
    // the rest of the run. Throws ConverterError (text/TextError.h) when
    // iconv cannot load a converter for it.
    static const CodePageTable& For(const std::string& codePage);

    // Appends `raw` to `out` as UTF-8. Bytes below 0x80 stay themselves; a
    // byte that the page leaves undefined becomes the control character of
    // the same value, as the page's own platform shows it. Never fails.
    void AppendDecoded(std::string& out, std::string_view raw) const;

    // The UTF-8 text of one byte.
    std::string_view Character(std::uint8_t byte) const { return {text_[byte].data(), length_[byte]}; }

    // True when the page defines `byte` (every byte below 0x80 included).
    bool Defines(std::uint8_t byte) const { return defined_[byte]; }

private:
    explicit CodePageTable(const std::string& codePage);

    std::array<std::array<char, 4>, 256> text_{};
    std::array<std::uint8_t, 256> length_{};
    std::array<bool, 256> defined_{};
};

} // namespace velkar
