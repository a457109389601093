#include "text/CodePageChoice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "text/CodePage.h"

namespace velkar {
namespace {

constexpr bool IsAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// The dozen commonest letters of Russian in windows-1251 and of Greek in
// windows-1253 (with the accented vowels), as lower-case bytes. Read in the
// other page, each alphabet's words hit less than half as many of them.
constexpr bool CommonCyrillic(std::uint8_t b) {
    if (b >= 0xC0 && b <= 0xDF) b = static_cast<std::uint8_t>(b + 0x20);
    constexpr std::uint8_t common[] = {0xEE, 0xE5, 0xE0, 0xE8, 0xED, 0xF2, 0xF1, 0xF0, 0xE2, 0xEB, 0xEA, 0xEC};
    return std::find(std::begin(common), std::end(common), b) != std::end(common);
}

constexpr bool CommonGreek(std::uint8_t b) {
    if (b >= 0xC1 && b <= 0xD9) b = static_cast<std::uint8_t>(b + 0x20);
    constexpr std::uint8_t common[] = {0xE1, 0xEF, 0xE5, 0xE9, 0xF4, 0xED, 0xE7, 0xF3, 0xF2,
                                       0xF1, 0xEA, 0xF0, 0xF5, 0xDC, 0xDD, 0xDE, 0xDF, 0xFC,
                                       0xFD, 0xFE, 0xA2, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF};
    return std::find(std::begin(common), std::end(common), b) != std::end(common);
}

// The capitals and small letters of windows-1251 (Russian and the other
// Cyrillic alphabets it holds) and of windows-1253 (Greek), above 0x7F.
constexpr bool Among(std::uint8_t b, std::initializer_list<std::uint8_t> bytes) {
    return std::find(bytes.begin(), bytes.end(), b) != bytes.end();
}
constexpr bool CyrillicCapital(std::uint8_t b) {
    return (b >= 0xC0 && b <= 0xDF) ||
           Among(b, {0x80, 0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0xA1, 0xA3, 0xA5, 0xA8, 0xAA, 0xAF, 0xB2, 0xBD});
}
constexpr bool CyrillicSmall(std::uint8_t b) {
    return b >= 0xE0 ||
           Among(b, {0x83, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA2, 0xB3, 0xB4, 0xB8, 0xBA, 0xBC, 0xBE, 0xBF});
}
constexpr bool GreekCapital(std::uint8_t b) {
    return (b >= 0xC1 && b <= 0xDB && b != 0xD2) || Among(b, {0xA2, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF});
}
constexpr bool GreekSmall(std::uint8_t b) { return b == 0xC0 || (b >= 0xDC && b <= 0xFE); }

// Their vowels, of either case.
constexpr bool CyrillicVowel(std::uint8_t b) {
    if (b >= 0xC0 && b <= 0xDF) b = static_cast<std::uint8_t>(b + 0x20);
    return Among(b, {0xE0, 0xE5, 0xE8, 0xEE, 0xF3, 0xFB, 0xFD, 0xFE, 0xFF, 0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xB2,
                     0xB3});
}
constexpr bool GreekVowel(std::uint8_t b) {
    if (b >= 0xC1 && b <= 0xD9) b = static_cast<std::uint8_t>(b + 0x20);
    return Among(b, {0xE1, 0xE5, 0xE7, 0xE9, 0xEF, 0xF5, 0xF9, 0xDC, 0xDD, 0xDE, 0xDF, 0xFC, 0xFD, 0xFE,
                     0xC0, 0xE0, 0xFA, 0xFB, 0xA2, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF, 0xDA, 0xDB});
}

// What each byte is to the evidence, looked up once a byte: a million names
// are read when a file is opened.
enum ByteClass : std::uint16_t {
    kPlain = 1,
    kHigh = 2,
    kCyrillic = 4,
    kGreek = 8,
    kCyrillicCapital = 16,
    kCyrillicSmall = 32,
    kGreekCapital = 64,
    kGreekSmall = 128,
    kCyrillicVowel = 256,
    kGreekVowel = 512,
};

constexpr std::array<std::uint16_t, 256> MakeByteClasses() {
    std::array<std::uint16_t, 256> classes{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        std::uint16_t c = 0;
        if (IsAsciiLetter(byte)) c |= kPlain;
        if (byte >= 0x80) c |= kHigh;
        if (byte >= 0x80 && CommonCyrillic(byte)) c |= kCyrillic;
        if (byte >= 0x80 && CommonGreek(byte)) c |= kGreek;
        if (byte >= 0x80 && CyrillicCapital(byte)) c |= kCyrillicCapital;
        if (byte >= 0x80 && CyrillicSmall(byte)) c |= kCyrillicSmall;
        if (byte >= 0x80 && GreekCapital(byte)) c |= kGreekCapital;
        if (byte >= 0x80 && GreekSmall(byte)) c |= kGreekSmall;
        if (byte >= 0x80 && CyrillicVowel(byte)) c |= kCyrillicVowel;
        if (byte >= 0x80 && GreekVowel(byte)) c |= kGreekVowel;
        classes[b] = c;
    }
    return classes;
}
constexpr std::array<std::uint16_t, 256> kByteClasses = MakeByteClasses();

// How often a word of bytes above 0x7F breaks the shape of words when read
// with the `capital`, `small` and `vowel` classes of one page. Words are
// small, Capitalised or in CAPITALS, so a capital after a small letter, a
// small letter after two capitals and a byte that is no letter there each
// count: Greek capitals read in windows-1251 break it (the accented ones
// become small letters), and so do Cyrillic capitals in windows-1253. And
// the vowels of each alphabet read in the other page are mostly consonants
// (Greek Α, Ο, Ι become Б, П, Й; Russian О, И, У become Ξ, Θ, Σ), so five
// consonants in a row count, as do four in a word that is less than a
// quarter vowels, and a word of four capitals or more that is no more than
// a quarter vowels: the words of either language seldom have them, while
// Greek written in capitals, as it is without accents, reads so in
// windows-1251 (ΠΕΤΡΑ as РЕФСБ).
int ShapeMisfits(std::string_view word, std::uint16_t capital, std::uint16_t small, std::uint16_t vowel) {
    int misfits = 0, capitals = 0, consonants = 0, longest = 0, letters = 0, vowels = 0;
    bool smallSeen = false;
    for (const char byte : word) {
        const std::uint16_t c = kByteClasses[static_cast<std::uint8_t>(byte)];
        const bool letter = (c & (capital | small)) != 0;
        letters += letter;
        vowels += (c & vowel) != 0;
        consonants = letter && !(c & vowel) ? consonants + 1 : 0;
        longest = std::max(longest, consonants);
        if (c & capital) {
            misfits += smallSeen;
            ++capitals;
        } else if (c & small) {
            misfits += !smallSeen && capitals >= 2;
            smallSeen = true;
        } else {
            ++misfits;
        }
    }
    const bool capitalsOnly = !smallSeen && capitals == letters;
    return misfits + (longest >= 5 || (longest == 4 && 4 * vowels < letters) ||
                      (capitalsOnly && letters >= 4 && 4 * vowels <= letters));
}

// How often a word of bytes above 0x7F breaks the rules of Russian spelling
// when read in windows-1251: its shape (see ShapeMisfits), a word that
// starts with ь, ъ or ы.
int CyrillicMisfits(std::string_view word) {
    const auto first = static_cast<std::uint8_t>(word.front());
    return ShapeMisfits(word, kCyrillicCapital, kCyrillicSmall, kCyrillicVowel) +
           (first == 0xFA || first == 0xFB || first == 0xFC);
}

// The same for Greek in windows-1253: its shape, a final sigma inside
// a word, a sigma at its end, a byte that the page leaves undefined.
int GreekMisfits(std::string_view word) {
    int misfits = ShapeMisfits(word, kGreekCapital, kGreekSmall, kGreekVowel);
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(word[i]);
        const bool last = i + 1 == word.size();
        if ((c == 0xF2 && !last) || (c == 0xF3 && last) || c == 0xAA || c == 0xD2 || c == 0xFF) ++misfits;
    }
    return misfits;
}

bool IsLatinPage(std::string_view page) {
    return page == "windows-1250" || page == "windows-1252" || page == "windows-1254" || page == "windows-1257" ||
           page == "windows-1258";
}

// What the names' bytes above 0x7F say about their alphabet. A word is a run
// of ASCII letters and bytes above 0x7F. In a Latin page such bytes are
// accented letters inside words of plain ones; words made of them alone are
// another alphabet, which the commonest letters and the spelling rules then
// tell apart.
class ScriptEvidence {
public:
    void add(std::string_view name) {
        std::size_t i = 0;
        while (i < name.size()) {
            if (kByteClasses[static_cast<std::uint8_t>(name[i])] == 0) {
                ++i;
                continue;
            }
            std::size_t end = i;
            int plain = 0, high = 0, cyrillic = 0, greek = 0;
            for (; end < name.size(); ++end) {
                const std::uint16_t c = kByteClasses[static_cast<std::uint8_t>(name[end])];
                if (c == 0) break;
                plain += (c & kPlain) != 0;
                high += (c & kHigh) != 0;
                cyrillic += (c & kCyrillic) != 0;
                greek += (c & kGreek) != 0;
            }
            if (high > 0 && plain > 0) latin_ += high;
            if (high > 0 && plain == 0) {
                other_ += high;
                const std::string_view word = name.substr(i, end - i);
                // However badly a word reads, it counts against an alphabet
                // no more than its length, so that one odd name does not
                // outweigh the rest.
                cyrillic_ += std::max(cyrillic - 4 * CyrillicMisfits(word), -high);
                greek_ += std::max(greek - 4 * GreekMisfits(word), -high);
                // A final sigma is where Greek words so often end.
                if (static_cast<std::uint8_t>(name[end - 1]) == 0xF2) greek_ += 3;
            }
            i = end;
        }
    }

    CodePageChoice choose(const std::string& localePage) const {
        if (latin_ == 0 && other_ == 0) return {localePage, CodePageSource::AsciiLocale};
        if (other_ > latin_) {
            // A few short words can read as either alphabet: those stay Cyrillic.
            if (2 * greek_ > 3 * cyrillic_ + 3) return {"windows-1253", CodePageSource::GreekNames};
            return {"windows-1251", CodePageSource::CyrillicNames};
        }
        if (IsLatinPage(localePage)) return {localePage, CodePageSource::LatinLocale};
        return {"windows-1252", CodePageSource::LatinDefault};
    }

private:
    std::int64_t latin_ = 0;    // bytes above 0x7F in words with plain letters
    std::int64_t other_ = 0;    // bytes above 0x7F in words of such bytes alone
    std::int64_t cyrillic_ = 0; // of those, common Russian letters in windows-1251
    std::int64_t greek_ = 0;    // and common Greek letters in windows-1253
};

bool IsAutomatic(std::string_view requested) { return requested.empty() || requested == kAutomaticCodePage; }

bool HasHighByte(std::span<const std::uint8_t> bytes) {
    std::uint8_t any = 0;
    for (const std::uint8_t b : bytes) any |= b;
    return any >= 0x80;
}

bool HasHighByte(std::string_view name) {
    return HasHighByte({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

// Reading every name of a big file costs more than the rest of an open, so
// the evidence comes from an even spread of kSampledNames names when that
// holds enough names with bytes above 0x7F to tell the alphabets apart.
// Otherwise such names are rare, and all of them are read: unless `covered`,
// the bytes all the names lie in, has no such byte at all.
template <typename Names, typename NameAt>
CodePageChoice ChooseFromNames(const Names& names, NameAt nameAt, std::span<const std::uint8_t> covered,
                               const std::string& localePage) {
    constexpr std::size_t kSampledNames = 16384, kEnoughTelling = 512;
    const std::size_t n = names.size();
    if (n > kSampledNames) {
        ScriptEvidence sampled;
        std::size_t telling = 0;
        for (std::size_t j = 0; j < kSampledNames; ++j) {
            const std::string_view name = nameAt(names, j * n / kSampledNames);
            if (!HasHighByte(name)) continue;
            sampled.add(name);
            ++telling;
        }
        if (telling >= kEnoughTelling) return sampled.choose(localePage);
        if (telling == 0 && !covered.empty() && !HasHighByte(covered)) return ScriptEvidence().choose(localePage);
    }
    ScriptEvidence evidence;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = nameAt(names, i);
        if (HasHighByte(name)) evidence.add(name);
    }
    return evidence.choose(localePage);
}

} // namespace

CodePageChoice ChooseCodePage(const NameSource& names, std::string_view requested, const std::string& localePage) {
    if (!IsAutomatic(requested)) return {std::string(requested), CodePageSource::Requested};
    return ChooseFromNames(
        names, [](const NameSource& source, std::size_t i) { return source.at(i); }, names.covered, localePage);
}

CodePageChoice ChooseCodePage(const std::vector<std::string_view>& names, std::string_view requested,
                              const std::string& localePage) {
    if (!IsAutomatic(requested)) return {std::string(requested), CodePageSource::Requested};
    return ChooseFromNames(
        names, [](const std::vector<std::string_view>& list, std::size_t i) { return list[i]; }, {}, localePage);
}

std::string CodePageOrigin(CodePageSource source) {
    switch (source) {
    case CodePageSource::Requested: return "as asked";
    case CodePageSource::CyrillicNames: return "automatic: Cyrillic names";
    case CodePageSource::GreekNames: return "automatic: Greek names";
    case CodePageSource::LatinLocale: return "automatic: Latin names, the locale's page";
    case CodePageSource::LatinDefault: return "automatic: Latin names";
    case CodePageSource::AsciiLocale: return "automatic: plain ASCII names, the locale's page";
    }
    return {};
}

std::string DescribeCodePage(const CodePageChoice& choice) {
    return choice.page + " (" + CodePageOrigin(choice.source) + ")";
}

std::string EncodeName(std::string_view utf8, const CodePageChoice& choice) {
    if (std::optional<std::string> encoded = EncodeTextIn(utf8, choice.page)) return *encoded;
    const std::string character = FirstUnencodable(utf8, choice.page);
    if (character.empty()) throw TextError("the name \"" + std::string(utf8) + "\" is not valid UTF-8 text");
    throw TextError("the name \"" + std::string(utf8) + "\" cannot be written: the character \"" + character +
                    "\" has no place in the code page " + choice.page + " chosen for this file (" +
                    CodePageOrigin(choice.source) + ")");
}

} // namespace velkar
