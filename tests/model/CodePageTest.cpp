/*
 * Checks how a Windows code page is chosen from a locale name, and how text converts between UTF-8
 * and those pages, including the cases that come back as nullopt.
 */
#include <gtest/gtest.h>

#include "model/CodePage.h"

namespace velkar {
namespace {

TEST(CodePage, FollowsTheLanguageOfTheLocale) {
    // Encoding and modifier suffixes stay in the locale names; C and POSIX expect windows-1252,
    // the same as English.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "windows-1251"}, {"uk_UA", "windows-1251"},     {"sr_RS@latin", "windows-1250"},
        {"pl_PL.UTF-8", "windows-1250"}, {"cs_CZ", "windows-1250"},     {"el_GR.UTF-8", "windows-1253"},
        {"tr_TR", "windows-1254"},       {"lt_LT.UTF-8", "windows-1257"}, {"en_US.UTF-8", "windows-1252"},
        {"C", "windows-1252"},           {"POSIX", "windows-1252"},     {"de_DE@euro", "windows-1252"},
    };
    for (auto [locale, page] : cases) EXPECT_EQ(CodePageForLocale(locale), page) << locale;
}

TEST(CodePage, DecodesAndEncodesCyrillic) {
    const std::string raw = "\xCA\xF3\xE1";  // "Куб" in windows-1251
    EXPECT_EQ(DecodeText(raw, "windows-1251"), "Куб");
    EXPECT_EQ(EncodeText("Куб", "windows-1251"), raw);
    // Windows-1252 has no Cyrillic, so encoding fails as a whole rather than substituting
    // characters.
    EXPECT_EQ(EncodeText("Куб", "windows-1252"), std::nullopt);
    EXPECT_EQ(EncodeText("caf\xC3\xA9", "windows-1252"), std::string("caf\xE9"));
}

TEST(CodePage, UndefinedBytesShowAsControlCharactersOfTheSameValue) {
    // 0x81 has no character in windows-1252, so it decodes to the control character U+0081.
    EXPECT_EQ(DecodeText("a\x81z", "windows-1252"), "a\xC2\x81z");
    EXPECT_EQ(DecodeText("\x80", "windows-1252"), "€");
}

TEST(CodePage, InvalidUtf8CannotBeEncoded) {
    EXPECT_EQ(EncodeText("\xFF\xFE", "windows-1252"), std::nullopt);
    EXPECT_FALSE(IsKnownCodePage("no-such-page"));
}

} // namespace
} // namespace velkar
