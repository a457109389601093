/*
 * Maps a locale to an ANSI code page and converts text between UTF-8 and such a page. Decoding
 * goes through CodePageTable; encoding opens a fresh iconv converter on each call, held by
 * Converter, which closes it again. EncodeText turns a missing converter into no result, while
 * EncodeTextIn throws instead. FirstUnencodable calls EncodeTextIn one character at a time to find
 * the character a page cannot hold.
 */
#include "text/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "text/CodePageTable.h"

namespace velkar {
namespace {

// Owns one iconv descriptor and is not copyable, so iconv_close runs once. A descriptor whose open
// failed is never closed.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

std::string CodePageForLocale(std::string_view locale) {
    // The language is the text before the first '_', '.' or '@', or the whole string when none of
    // them occurs: "sr_RS@latin" gives "sr" with latin set, so windows-1250; "ru_RU.UTF-8" gives
    // windows-1251.
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
    const bool latin = locale.find("@latin") != std::string_view::npos;
    static constexpr std::array cyrillic{"ru", "uk", "be", "bg", "sr",  "mk", "kk", "ky",
                                         "tt", "ba", "mn", "tg", "sah", "cv", "os"};
    static constexpr std::array central{"pl", "cs", "sk", "hu", "sl", "hr", "ro", "bs", "sq", "hsb", "dsb", "tk"};
    static constexpr std::array baltic{"lt", "lv", "et"};
    for (std::string_view c : cyrillic)
        if (lang == c) return latin ? "windows-1250" : "windows-1251";
    for (std::string_view c : central)
        if (lang == c) return "windows-1250";
    for (std::string_view c : baltic)
        if (lang == c) return "windows-1257";
    if (lang == "el") return "windows-1253";
    if (lang == "tr" || lang == "az") return "windows-1254";
    return "windows-1252";
}

std::string DefaultCodePage() {
    // The first variable that is set and not empty wins. With none of them, "C" matches no list
    // and gives windows-1252.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return CodePageForLocale(value);
    }
    return CodePageForLocale("C");
}

// Converts nothing; it only tells whether iconv_open accepts the page as a source for UTF-8.
bool IsKnownCodePage(const std::string& codePage) { return Converter("UTF-8", codePage).ok(); }

std::string DecodeText(std::string_view raw, const std::string& codePage) {
    const CodePageTable& table = CodePageTable::For(codePage);
    std::string out;
    // Only a size hint: bytes above 0x7F grow to two or three bytes of UTF-8.
    out.reserve(raw.size() + raw.size() / 2);
    table.AppendDecoded(out, raw);
    return out;
}

std::optional<std::string> EncodeText(std::string_view utf8, const std::string& codePage) {
    try {
        return EncodeTextIn(utf8, codePage);
    } catch (const ConverterError&) {
        return std::nullopt;
    }
}

std::optional<std::string> EncodeTextIn(std::string_view utf8, const std::string& codePage) {
    Converter cd(codePage, "UTF-8");
    if (!cd.ok()) throw ConverterError::For(codePage);
    // If the output does not fit, iconv fails and the result is nothing.
    std::string out(utf8.size() + 4, '\0');
    // The cast is needed because iconv takes a non-const input pointer; iconv only reads through
    // it.
    char* inPtr = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // An invalid sequence, a character the page lacks and a cut-off sequence all end here as
    // nothing.
    if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    // The call with null input flushes any shift state left at the end of the text.
    if (iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

std::string FirstUnencodable(std::string_view utf8, const std::string& codePage) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Length from the lead byte: 0x41 gives 1, 0xD0 gives 2, 0xE2 gives 3, 0xF0 gives 4.
        // substr stops at the end of the text.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(i, length);
        // EncodeTextIn throws on a missing converter, so that case never passes for an unencodable
        // character.
        if (!EncodeTextIn(character, codePage)) return std::string(character);
        i += length;
    }
    return {};
}

} // namespace velkar
