/*
 * Tests the code page layer: the page chosen for a locale name, DecodeText and EncodeText between
 * UTF-8 and a page, the character FirstUnencodable reports, and how a missing converter is
 * reported. DecodeText never fails on a byte, while EncodeText signals an unencodable character
 * with an empty optional. The last test checks every byte of all six pages in a round trip.
 */
#include <gtest/gtest.h>

#include "text/CodePage.h"

namespace velkar {
namespace {

// The language part and any @ modifier decide the page: sr_RS@latin takes windows-1250 while uk_UA
// takes windows-1251. C, POSIX and languages outside the table take windows-1252.
TEST(CodePage, FollowsTheLanguageOfTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "windows-1251"}, {"uk_UA", "windows-1251"},       {"sr_RS@latin", "windows-1250"},
        {"pl_PL.UTF-8", "windows-1250"}, {"cs_CZ", "windows-1250"},       {"el_GR.UTF-8", "windows-1253"},
        {"tr_TR", "windows-1254"},       {"lt_LT.UTF-8", "windows-1257"}, {"en_US.UTF-8", "windows-1252"},
        {"C", "windows-1252"},           {"POSIX", "windows-1252"},       {"de_DE@euro", "windows-1252"},
    };
    for (auto [locale, page] : cases) EXPECT_EQ(CodePageForLocale(locale), page) << locale;
}

TEST(CodePage, DecodesAndEncodesCyrillic) {
    const std::string raw = "\xCA\xF3\xE1"; // "Куб" in windows-1251
    EXPECT_EQ(DecodeText(raw, "windows-1251"), "Куб");
    EXPECT_EQ(EncodeText("Куб", "windows-1251"), raw);
    // A character the page lacks gives an empty optional, not an exception.
    EXPECT_EQ(EncodeText("Куб", "windows-1252"), std::nullopt);
    EXPECT_EQ(EncodeText("caf\xC3\xA9", "windows-1252"), std::string("caf\xE9"));
}

TEST(CodePage, UndefinedBytesShowAsControlCharactersOfTheSameValue) {
    // In windows-1252, 0x81 has no character, so it decodes to U+0081, whose UTF-8 bytes are C2
    // 81.
    EXPECT_EQ(DecodeText("a\x81z", "windows-1252"), "a\xC2\x81z");
    EXPECT_EQ(DecodeText("\x80", "windows-1252"), "€");
}

TEST(CodePage, InvalidUtf8CannotBeEncoded) {
    EXPECT_EQ(EncodeText("\xFF\xFE", "windows-1252"), std::nullopt);
    EXPECT_FALSE(IsKnownCodePage("no-such-page"));
}

// Of the four functions, only EncodeText turns a missing converter into an empty optional; the
// other three throw.
TEST(CodePage, AMissingConverterIsNotANameThatCannotBeWritten) {
    EXPECT_THROW(DecodeText("abc", "no-such-page"), ConverterError);
    EXPECT_THROW(EncodeTextIn("abc", "no-such-page"), ConverterError);
    EXPECT_THROW(FirstUnencodable("abc", "no-such-page"), ConverterError);
    EXPECT_EQ(EncodeText("abc", "no-such-page"), std::nullopt);
}

TEST(CodePage, FirstUnencodableNamesTheCharacter) {
    EXPECT_EQ(FirstUnencodable("caf\xC3\xA9 \xD0\x9A", "windows-1252"), "\xD0\x9A"); // "café К"
    // An empty string means every character fits.
    EXPECT_EQ(FirstUnencodable("caf\xC3\xA9", "windows-1252"), "");
}

// Every byte of every page decodes through the table to a character that
// encodes back to the same byte, or, where the page has none, to the
// character of the same value (a control character for 0x80 ... 0x9F).
TEST(CodePage, EveryByteOfEveryPageDecodesToItsCharacter) {
    for (const char* page :
         {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1257"}) {
        for (unsigned byte = 1; byte < 256; ++byte) {
            const std::string raw(1, static_cast<char>(byte));
            const std::string text = DecodeText(raw, page);
            const std::optional<std::string> back = EncodeText(text, page);
            if (back) {
                EXPECT_EQ(*back, raw) << page << " byte " << byte;
            } else {
                // This is the two-byte UTF-8 form of the code point equal to the byte. For 0x81,
                // 0xC0 | 2 gives 0xC2 and 0x80 | 1 gives 0x81.
                const std::string same{static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
                EXPECT_EQ(text, same) << page << " byte " << byte;
            }
        }
    }
    EXPECT_EQ(DecodeText("\xC4\xEE\xEC_3 \xFF", "windows-1251"), "Дом_3 я");
}

} // namespace
} // namespace velkar
