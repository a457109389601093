/*
 * Tests ChooseCodePage, which takes a file's raw name bytes, a requested page and the locale's
 * page and returns a page with the reason it was picked. It also tests DescribeCodePage and
 * EncodeName, which use that reason in their text. Fixture names are written as a file holds them:
 * each UTF-8 word goes through EncodeText into its page and is cut to layout::kNameWindow. The
 * cases cover the alphabet found against the locale, single short or capitalised words, one odd
 * name among many, large files whose names are sampled, a page asked for by name, and the errors
 * EncodeName raises.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "model/Layout.h"
#include "text/CodePage.h"
#include "text/CodePageChoice.h"

namespace velkar {
namespace {

// `utf8` names as a file in `page` holds them, each cut to its name window.
std::vector<std::string> NamesIn(std::initializer_list<const char*> utf8, const char* page) {
    // EncodeText returns an empty optional when a word has no bytes in `page`, and value() then
    // throws, so a fixture word that doesn't fit its page fails the test instead of becoming a
    // wrong name.
    std::vector<std::string> names;
    for (const char* name : utf8) {
        const std::string raw = EncodeText(name, page).value();
        // substr keeps a name shorter than the window whole; only longer ones are cut, as in a
        // file.
        names.push_back(raw.substr(0, layout::kNameWindow));
    }
    return names;
}

// ChooseCodePage takes string_views, which point into `names`, so the vector must outlive the
// call; every caller here passes a local that does.
CodePageChoice Choose(const std::vector<std::string>& names, std::string_view requested,
                      const std::string& localePage) {
    return ChooseCodePage(std::vector<std::string_view>(names.begin(), names.end()), requested, localePage);
}

// One automatic choice: `what` labels a failure, `localePage` stands for the page of the user's
// locale, and `page` and `source` are the expected result.
struct ChoiceCase {
    const char* what;
    std::vector<std::string> names;
    const char* localePage;
    const char* page;
    CodePageSource source;
};

// The table sets the rules: Cyrillic or Greek names win over any locale; Latin names keep a Latin
// locale page but fall back to windows-1252 under a Cyrillic locale; names that are all ASCII, or
// no names at all, take the locale's page even when that page is Cyrillic.
TEST(ChooseCodePage, AutomaticPicksThePageInWhichTheNamesAreWordsOfOneAlphabet) {
    const auto cyrillic = NamesIn({"стена_3", "Пол", "Куб1", "дверь", "ворота", "ЛЕСТНИЦА"}, "windows-1251");
    const auto greek = NamesIn({"τοίχος_3", "Πάτωμα", "κύβος", "πόρτα", "ΣΚΑΛΑ"}, "windows-1253");
    const auto czech = NamesIn({"stěna_3", "Podlaha", "kostka", "dveře", "Brána", "schody_č2"}, "windows-1250");
    const auto german = NamesIn({"Tür", "Öltank", "Straße_4", "Wand"}, "windows-1252");
    const auto ascii = NamesIn({"wall_3", "floor", "cube1", ""}, "windows-1252");
    // Read in windows-1253, "куб" is three common Greek letters.
    const auto fewCyrillic = NamesIn({"куб", "пол"}, "windows-1251");
    // Mixed ASCII and Cyrillic names still give Cyrillic: the ASCII names don't count against the
    // alphabet.
    const auto mixed = NamesIn({"wall_01", "Стена", "door", "Дверь_2", "box"}, "windows-1251");
    const ChoiceCase cases[] = {
        {"Cyrillic", cyrillic, "windows-1252", "windows-1251", CodePageSource::CyrillicNames},
        {"Cyrillic, Greek locale", cyrillic, "windows-1253", "windows-1251", CodePageSource::CyrillicNames},
        {"Greek", greek, "windows-1252", "windows-1253", CodePageSource::GreekNames},
        {"Greek, Russian locale", greek, "windows-1251", "windows-1253", CodePageSource::GreekNames},
        {"Czech, Czech locale", czech, "windows-1250", "windows-1250", CodePageSource::LatinLocale},
        {"Czech, Russian locale", czech, "windows-1251", "windows-1252", CodePageSource::LatinDefault},
        {"German, C locale", german, "windows-1252", "windows-1252", CodePageSource::LatinLocale},
        {"plain ASCII, C locale", ascii, "windows-1252", "windows-1252", CodePageSource::AsciiLocale},
        {"plain ASCII, Russian locale", ascii, "windows-1251", "windows-1251", CodePageSource::AsciiLocale},
        {"no names", {}, "windows-1250", "windows-1250", CodePageSource::AsciiLocale},
        {"two short Cyrillic words", fewCyrillic, "windows-1252", "windows-1251", CodePageSource::CyrillicNames},
        {"ASCII and Cyrillic", mixed, "windows-1252", "windows-1251", CodePageSource::CyrillicNames},
    };
    // All cases share one test, so `what` tells which one failed.
    for (const ChoiceCase& c : cases) {
        const CodePageChoice choice = Choose(c.names, kAutomaticCodePage, c.localePage);
        EXPECT_EQ(choice.page, c.page) << c.what;
        EXPECT_EQ(choice.source, c.source) << c.what;
    }
}

// Cyrillic and Greek words share most bytes; even one word alone must be read
// in its own alphabet.
TEST(ChooseCodePage, EachWordAloneIsReadInItsOwnAlphabet) {
    const std::pair<const char*, std::vector<const char*>> alphabets[] = {
        {"windows-1251",
         {"куб", "стена", "пол", "дом", "дверь", "окно", "забор", "дерево", "машина", "лестница", "мост", "крыша",
          "ящик", "бочка", "фонарь", "столб", "свет"}},
        {"windows-1253",
         {"κύβος", "τοίχος", "πάτωμα", "σπίτι", "πόρτα", "παράθυρο", "φράχτης", "δέντρο", "αυτοκίνητο", "σκάλα",
          "γέφυρα", "στέγη", "κουτί", "βαρέλι", "στύλος", "γωνία"}},
    };
    // The locale is windows-1252 throughout, so only the word's own letters can lead to its page.
    for (const auto& [page, words] : alphabets)
        for (const char* word : words)
            EXPECT_EQ(Choose(NamesIn({word}, page), kAutomaticCodePage, "windows-1252").page, page) << word;
}

// Names in capitals, or Capitalised, are words of their alphabet too: Greek
// capitals read in windows-1251 are Cyrillic letters of mixed case, and
// Cyrillic capitals read in windows-1253 are Greek ones, or no letter.
TEST(ChooseCodePage, NamesInCapitalsAreReadInTheirOwnAlphabet) {
    const std::pair<const char*, std::vector<const char*>> alphabets[] = {
        {"windows-1253",
         {"ΚΟΛΌΝΑ", "ΣΚΆΛΑ_251", "ΘΆΜΝΟΣ644", "Θάμνος",   "ΣΚΑΛΑ",    "ΤΟΊΧΟΣ",   "Τοίχος",  "ΠΌΡΤΑ",  "Πόρτα",
          "ΓΈΦΥΡΑ", "Γέφυρα",    "ΚΎΒΟΣ",     "Κύβος",    "ΣΠΊΤΙ",    "Σπίτι",    "ΣΤΈΓΗ",   "ΉΛΙΟΣ",  "ΔΈΝΤΡΟ_3",
          "Δέντρο", "ΚΟΥΤΊ",     "ΒΑΡΈΛΙ",    "ΓΩΝΊΑ",    "ΠΑΡΆΘΥΡΟ", "Παράθυρο", "ΦΡΆΧΤΗΣ", "ΣΤΎΛΟΣ", "ΑΣΤΡΟ",
          "Άστρο",  "ΣΤΡΑΤΌΣ",   "ΕΚΚΛΗΣΊΑ",  "Εκκλησία", "ΘΆΛΑΣΣΑ",  "Θάλασσα",  "ΔΡΌΜΟΣ",  "Δρόμος", "ΠΎΡΓΟΣ",
          "ΛΙΜΆΝΙ", "Λιμάνι",    "ΒΡΎΣΗ",     "ΑΥΛΉ",     "ΒΡΑΧΟΣ",   "ΚΑΡΑΒΙ",   "ΤΡΑΠΕΖΙ", "ΜΥΛΟΣ",  "ΠΗΓΑΔΙ"}},
        {"windows-1251",
         {"СТЕНА",    "Стена",  "Дом",        "ДОМ",         "КУБ",        "Куб",    "ПОЛ",    "Пол",    "ДВЕРЬ",
          "Дверь",    "ОКНО",   "Окно",       "ЗАБОР",       "Забор",      "ДЕРЕВО", "Дерево", "МАШИНА", "ЛЕСТНИЦА",
          "Лестница", "МОСТ",   "КРЫША",      "Крыша",       "ЯЩИК",       "Ящик",   "БОЧКА",  "ФОНАРЬ", "Фонарь",
          "СТОЛБ",    "СВЕТ",   "Свет",       "ЮГ",          "ЁЛКА",       "Ёлка",   "ЭТАЖ_2", "Этаж",   "Взгляд",
          "ВЗГЛЯД",   "Столб",  "Чувство",    "Королевство", "МАСТЕРСТВО", "Спорт",  "СПОРТ",  "Крест",  "ШТУРМ",
          "Склад",    "СКЛАД",  "Здравствуй", "ВХОД",        "Вход",       "ВЫХОД",  "Мгла",   "ЩИТ",    "Щит",
          "ЦЕХ",      "ЖЕЛЕЗО", "Чердак",     "ПОДВАЛ"}},
        {"windows-1250", {"STĚNA", "Stěna", "DVEŘE", "Dveře", "ÚSTÍ", "Ústí", "ŘÍČKA", "Říčka", "ŽELEZO", "Žďár"}},
        {"windows-1252", {"TÜR", "Tür", "ÖLTANK", "Öltank", "ÉTÉ", "Été"}},
    };
    for (const auto& [page, words] : alphabets)
        for (const char* word : words) {
            // Czech names read as Latin names take the locale's page, and under a Cyrillic locale
            // they fall back to windows-1252. A Latin word therefore gets its own page as the
            // locale, because that is the only way the expected page can come back.
            const bool latin = std::string_view(page) == "windows-1250" || std::string_view(page) == "windows-1252";
            const CodePageChoice choice = Choose(NamesIn({word}, page), kAutomaticCodePage,
                                                 latin ? page : "windows-1252");
            EXPECT_EQ(choice.page, page) << word;
        }
}

// One short name that reads better in the other alphabet does not outweigh
// the many names around it.
TEST(ChooseCodePage, OneShortNameDoesNotOutvoteTheRest) {
    const auto greek = NamesIn({"ΚΟΛΌΝΑ", "Θάμνος", "πόρτα", "σκάλα", "ΣΚΆΛΑ", "τοίχος"}, "windows-1253");
    const auto cyrillic = NamesIn({"стена", "Дом", "ЛЕСТНИЦА", "дверь", "ОКНО", "крыша"}, "windows-1251");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {greek, "windows-1253"},
        {cyrillic, "windows-1251"},
    };
    // These byte strings go into the list raw, without EncodeText, because they are meant as bytes
    // that read better in the other alphabet.
    for (const auto& [names, page] : cases)
        for (const char* odd : {"\xDF", "\xFF", "\xBC\xC1", "\xC0\xFF", "\xD2\xD2", "\xFA\xDF", "\xC1\xE0\xDC",
                                "\xD2\xC0\xD2\xC0\xD2\xC0\xD2", "\xC8\xBC\xC8\xBC\xC8\xBC\xC8",
                                "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "\xB9\xB9\xB9\xB9\xB9\xB9\xB9\xB9"}) {
            std::vector<std::string> with = names;
            // Index 2 puts the odd name among the others, so it is neither the first nor the last
            // name.
            with.insert(with.begin() + 2, odd);
            EXPECT_EQ(Choose(with, kAutomaticCodePage, "windows-1252").page, page) << page << " with " << odd;
        }
}

// A big file's names are sampled; the few non-ASCII names of a mostly ASCII
// file must still be found wherever they stand, and a sample must decide as
// all the names would.
TEST(ChooseCodePage, ManyNamesDecideAsAllOfThemWould) {
    // NamesIn returns one encoded name per word; only the first is needed.
    const std::string cyrillic = NamesIn({"стена"}, "windows-1251")[0];
    const std::string czech = NamesIn({"stěna"}, "windows-1250")[0];
    // A pair (n, name) writes `name` at indices n, 2n+1, 3n+2 and so on. For example, {99'999,
    // cyrillic} in 100'000 names fills only the last one, and {20'011, czech} fills indices
    // 20'011, 40'023, 60'035 and 80'047.
    struct Case {
        const char* what;
        std::size_t count;
        std::vector<std::pair<std::size_t, std::string>> every; // every nth name is this one
        const char* page;
        CodePageSource source;
    };
    const Case cases[] = {
        {"ASCII only", 100'000, {}, "windows-1252", CodePageSource::AsciiLocale},
        {"one Cyrillic name between samples",
         100'000,
         {{99'999, cyrillic}},
         "windows-1251",
         CodePageSource::CyrillicNames},
        {"a few Czech names", 100'000, {{20'011, czech}}, "windows-1252", CodePageSource::LatinLocale},
        {"Cyrillic names throughout", 100'000, {{3, cyrillic}}, "windows-1251", CodePageSource::CyrillicNames},
        {"more Czech than Cyrillic",
         100'000,
         {{1, czech}, {19, cyrillic}},
         "windows-1252",
         CodePageSource::LatinLocale},
    };
    for (const Case& c : cases) {
        // All other names are ASCII, so only the planted names can move the choice away from the
        // locale's page.
        std::vector<std::string> names(c.count, "wall_01");
        for (const auto& [nth, name] : c.every)
            for (std::size_t i = nth; i < c.count; i += nth + 1) names[i] = name;
        const CodePageChoice choice = Choose(names, kAutomaticCodePage, "windows-1252");
        EXPECT_EQ(choice.page, c.page) << c.what;
        EXPECT_EQ(choice.source, c.source) << c.what;
    }
}

// A page named in the request is taken even for names that are plainly Cyrillic, with source
// Requested.
TEST(ChooseCodePage, APageAskedForByNameIsTaken) {
    const auto cyrillic = NamesIn({"стена"}, "windows-1251");
    const CodePageChoice choice = Choose(cyrillic, "windows-1250", "windows-1252");
    EXPECT_EQ(choice.page, "windows-1250");
    EXPECT_EQ(choice.source, CodePageSource::Requested);
    // The test expects an empty request to choose from the names, as the automatic request does.
    EXPECT_EQ(Choose(cyrillic, "", "windows-1252").page, "windows-1251");
}

// The description is the page followed by its source in brackets; the wording of each source is
// fixed by these strings.
TEST(ChooseCodePage, TheDescriptionSaysWhereThePageCameFrom) {
    EXPECT_EQ(DescribeCodePage({"windows-1251", CodePageSource::CyrillicNames}),
              "windows-1251 (automatic: Cyrillic names)");
    EXPECT_EQ(DescribeCodePage({"windows-1250", CodePageSource::Requested}), "windows-1250 (as asked)");
}

TEST(EncodeName, ARefusalNamesTheCharacterThePageAndWhereItCameFrom) {
    // EncodeName needs the choice itself, not only the page, because its refusal message names the
    // source too.
    const CodePageChoice latin{"windows-1252", CodePageSource::LatinDefault};
    EXPECT_EQ(EncodeName("caf\xC3\xA9", latin), "caf\xE9");
    try {
        EncodeName("Куб", latin);
        FAIL() << "a Cyrillic name was written in windows-1252";
    } catch (const ConverterError&) {
        FAIL() << "an unencodable name reported as a missing converter";
    } catch (const TextError& e) {
        // The message must quote the first character that can't be written, the page, and the
        // source as DescribeCodePage words it.
        EXPECT_NE(std::strstr(e.what(), "\"К\" has no place in the code page windows-1252 chosen for this file "
                                        "(automatic: Latin names)"),
                  nullptr)
            << e.what();
    }
    // A page with no converter is a ConverterError, not a refusal of the name.
    EXPECT_THROW(EncodeName("abc", {"no-such-page", CodePageSource::Requested}), ConverterError);
}

} // namespace
} // namespace velkar
