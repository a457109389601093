#pragma once
// Which code page a file's names are read and written in, and why: asked for
// by name, or picked automatically from the names' own bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace velkar {

// The code pages that a user can ask for by name.
inline constexpr std::array<const char*, 6> kCodePages{"windows-1250", "windows-1251", "windows-1252",
                                                       "windows-1253", "windows-1254", "windows-1257"};

// The request that picks the page from the names.
inline constexpr std::string_view kAutomaticCodePage = "auto";

// Where the page in use came from.
enum class CodePageSource {
    Requested,     // asked for by name
    CyrillicNames, // automatic: the names are Cyrillic words
    GreekNames,    // automatic: the names are Greek words
    LatinLocale,   // automatic: Latin names, and the locale's page is a Latin one
    LatinDefault,  // automatic: Latin names, but the locale's page is not Latin
    AsciiLocale,   // automatic: no byte above 0x7F, so the locale's page
};

// The names a choice reads: how many there are, the i-th of them (i below
// count), and the bytes all of them lie in (empty when unknown).
struct NameSource {
    std::size_t count = 0;
    std::function<std::string_view(std::size_t)> at;
    std::span<const std::uint8_t> covered;
    std::size_t size() const { return count; }
};

struct CodePageChoice {
    std::string page;
    CodePageSource source = CodePageSource::Requested;
};

// The page for `names`. `requested` is a page name, or kAutomaticCodePage (or
// empty) to read the names' bytes above 0x7F: windows-1251 when they form
// Cyrillic words, windows-1253 for Greek words, else `localePage` when it is
// a Latin page, else windows-1252; names without such bytes take
// `localePage`, whatever it is, since they read the same in every page and
// new names are then typed in the user's own. Of a file where such names
// are common, an even spread of some thousands of names is read. Never
// fails; a requested name is not checked here (IsKnownCodePage).
CodePageChoice ChooseCodePage(const NameSource& names, std::string_view requested, const std::string& localePage);
CodePageChoice ChooseCodePage(const std::vector<std::string_view>& names, std::string_view requested,
                              const std::string& localePage);

// Where the page came from, for people: "automatic: Cyrillic names".
std::string CodePageOrigin(CodePageSource source);

// The page and where it came from: "windows-1251 (automatic: Cyrillic names)".
std::string DescribeCodePage(const CodePageChoice& choice);

// `utf8` (a name typed by the user) in the chosen page. Throws TextError
// naming the first character that the page cannot hold, the page and where
// it came from ("... has no place in the code page windows-1252 chosen for
// this file (automatic: Latin names)"); ConverterError when iconv cannot load
// the page's converter.
std::string EncodeName(std::string_view utf8, const CodePageChoice& choice);

} // namespace velkar
