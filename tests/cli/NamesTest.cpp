#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "cli/JsonNameLines.h"
#include "cli/Output.h"
#include "cli/ShownBytes.h"
#include "model/CollisionFileLoader.h"
#include "sample/SampleFile.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"
#include "text/CodePage.h"
#include "text/CodePageChoice.h"
#include "text/CodePageTable.h"

namespace velkar {
namespace {

// Names as the object list shows them: the 30-byte window cut at its first NUL.
test::FileSpec NamesOfEveryShape() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"abc", "a name of well over thirty bytes, cut", "", "\xE4\xEE\xEC_12", "abc"};
    return fixture;
}

TEST(KlztoolNames, OneLinePerObjectInFileOrderCutAtTheWindow) {
    const std::string path = test::WriteTempFile(test::BuildFile(NamesOfEveryShape()));
    const test::ToolResult r = test::RunTool({"names", path, "--codepage", "windows-1251"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "abc\na name of well over thirty byt\n\n\xD0\xB4\xD0\xBE\xD0\xBC_12\nabc\n");
}

struct CodePageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> extra;
    std::string cyrillicLine; // how the bytes E4 EE EC show
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolNamesCodePage : public testing::TestWithParam<CodePageCase> {};

TEST_P(KlztoolNamesCodePage, ConvertsFromTheChosenCodePage) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"\xE4\xEE\xEC"};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    std::vector<std::string> args{"names", path};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    const test::ToolResult r = test::RunTool(args, GetParam().env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().cyrillicLine + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolNamesCodePage,
    testing::Values(CodePageCase{"RussianLocale", {{"LC_ALL", "ru_RU.UTF-8"}}, {}, "\xD0\xB4\xD0\xBE\xD0\xBC"},
                    CodePageCase{"PlainLocaleReadsCyrillicNamesAsCyrillic", {}, {}, "\xD0\xB4\xD0\xBE\xD0\xBC"},
                    CodePageCase{"AutoAskedForByName", {}, {"--codepage", "auto"}, "\xD0\xB4\xD0\xBE\xD0\xBC"},
                    CodePageCase{"OptionOverridesTheLocale",
                                 {{"LC_ALL", "ru_RU.UTF-8"}},
                                 {"--codepage", "windows-1252"},
                                 "\xC3\xA4\xC3\xAE\xC3\xAC"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Greek name in capitals picks the Greek page by itself.
TEST(KlztoolNames, AGreekNameInCapitalsIsReadAsGreek) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"\xCA\xCF\xCB\xBC\xCD\xC1"};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"names", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ΚΟΛΌΝΑ\n");
}

// names shows each byte by table: it must be what decoding the name and then
// escaping its controls and backslashes gives, for every byte of every page.
TEST(ShownBytes, EachByteIsItsDecodedCharacterWithControlsEscaped) {
    for (const char* page : kCodePages)
        for (const bool escape : {true, false})
            for (unsigned b = 1; b < 256; ++b) {
                const std::string raw(1, static_cast<char>(b));
                const std::string decoded = DecodeText(raw, page);
                char out[8] = {};
                const cli::ShownBytes shown(CodePageTable::For(page), escape);
                const char* end = shown.Put(out, raw);
                EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)),
                          escape ? cli::EscapeName(decoded) : decoded)
                    << page << " byte " << b;
            }
}

// Runs of plain ASCII go eight bytes at a time: names that mix them with
// every other kind of byte, at every length of the window, must show alike.
TEST(ShownBytes, NamesOfMixedBytesShowAsTheirDecodedTextEscaped) {
    std::mt19937 random(7);
    for (const char* page : kCodePages) {
        const cli::ShownBytes shown(CodePageTable::For(page), true);
        for (int round = 0; round < 3000; ++round) {
            std::string raw(random() % 31, 'a');
            for (char& c : raw) {
                const unsigned pick = random() % 10;
                c = static_cast<char>(pick < 7 ? 0x20 + random() % 0x5F : pick < 9 ? 1 + random() % 255 : 0x7F);
            }
            char out[31 * cli::ShownBytes::kMaxPerByte + cli::ShownBytes::kMaxPerByte];
            const char* end = shown.Put(out, raw);
            ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), cli::EscapeName(DecodeText(raw, page)))
                << page << " round " << round;
        }
    }
}

// A whole name window: plain ASCII names go in one piece, the others byte by
// byte; either way the name ends at the window's first NUL.
TEST(ShownBytes, AWindowShowsItsNameUpToTheFirstNul) {
    std::mt19937 random(11);
    for (const char* page : kCodePages)
        for (const bool escape : {true, false}) {
            const cli::ShownBytes shown(CodePageTable::For(page), escape);
            for (int round = 0; round < 3000; ++round) {
                std::array<std::uint8_t, layout::kNameWindow> window{};
                const bool plain = round % 2 == 0;
                for (auto& b : window)
                    b = static_cast<std::uint8_t>(plain || random() % 8 ? 0x20 + random() % 0x5F : 1 + random() % 255);
                const std::size_t nul = random() % (layout::kNameWindow + 6);
                if (nul < window.size()) window[nul] = 0;
                const std::string_view name = VisibleName(ObjectName(window));
                const std::string decoded = DecodeText(name, page);
                char out[layout::kNameWindow * cli::ShownBytes::kMaxPerByte + cli::ShownBytes::kNameSlack];
                const char* end = shown.PutName(out, ObjectName(window));
                ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)),
                          escape ? cli::EscapeName(decoded) : decoded)
                    << page << " round " << round;
            }
        }
}

// The JSON line of a name as the library writes that object.
std::string LibraryLine(std::size_t index, std::string_view raw, const std::string& page) {
    const nlohmann::ordered_json line = {{"index", index},
                                         {"name", DecodeText(raw, page)},
                                         {"bytes",
                                          cli::Hex({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()})}};
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Names are written a megabyte at a time: a list much longer than that must
// come out whole and in order.
TEST(KlztoolNames, AListOfManyMegabytesComesOutWholeAndInOrder) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names.clear();
    std::string expected;
    for (int i = 0; i < 120'000; ++i) {
        fixture.names.push_back("name\t" + std::to_string(i) + "_\xE4\xEE\xEC_ends_here");
        expected += "name\\t" + std::to_string(i) + "_\xD0\xB4\xD0\xBE\xD0\xBC_ends_here\n";
    }
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"names", path, "--codepage", "windows-1251"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(r.out.size(), std::size_t{3} << 20);
    EXPECT_TRUE(r.out == expected) << "the output differs; it has " << r.out.size() << " bytes, not "
                                   << expected.size();
    std::string lines;
    for (std::size_t i = 0; i < fixture.names.size(); ++i) lines += LibraryLine(i, fixture.names[i], "windows-1251");
    const test::ToolResult json = test::RunTool({"names", path, "--codepage", "windows-1251", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::size_t header = json.out.find('\n') + 1;
    EXPECT_EQ(nlohmann::ordered_json::parse(json.out.substr(0, header))["name_count"], fixture.names.size());
    EXPECT_TRUE(json.out.compare(header, std::string::npos, lines) == 0)
        << "the JSON differs; it has " << json.out.size() - header << " bytes of names, not " << lines.size();
}

// The names are made while a large grid is still being checked, and held:
// they come out whole once it has passed, and not at all when it is refused.
TEST(KlztoolNames, NamesMadeWhileALargeGridIsCheckedComeOutOnlyOnceItPasses) {
    auto bytes = sample::MakeSampleFile({800, 800, 100'000, 3});
    const CollisionFile f = ParseCollisionFile(bytes);
    std::string expected;
    for (const ObjectName window : f.ObjectNames)
        expected += cli::EscapeName(DecodeText(VisibleName(window), "windows-1251")) + "\n";
    const test::ToolResult r = test::RunTool({"names", test::WriteTempFile(bytes), "--codepage", "windows-1251"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "the output differs; it has " << r.out.size() << " bytes, not "
                                   << expected.size();

    bytes.pop_back(); // the last cell record now runs past the end
    const std::string cut = test::WriteTempFile(bytes);
    const test::ToolResult refused = test::RunTool({"names", cut});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("runs past the end"), std::string::npos) << refused.err;
    const test::ToolResult json = test::RunTool({"names", cut, "--json"});
    EXPECT_NE(json.exitCode, 0);
    ASSERT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out.substr(0, 300);
    EXPECT_TRUE(nlohmann::ordered_json::parse(json.out).contains("error")) << json.out;
}

// The text output reads back unambiguously: a backslash is escaped too, so
// that a backslash and an n differ from a line feed; -0 escapes nothing.
TEST(KlztoolNames, ABackslashIsEscapedSoThatEveryNameReadsBack) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"a\\nb", "a\nb", "\\", "plain\\ascii\\of\\over\\eight", "\\\xE4"};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult text = test::RunTool({"names", path, "--codepage", "windows-1251"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "a\\\\nb\na\\nb\n\\\\\nplain\\\\ascii\\\\of\\\\over\\\\eight\n\\\\\xD0\xB4\n");
    const test::ToolResult nul = test::RunTool({"names", path, "--codepage", "windows-1251", "-0"});
    ASSERT_EQ(nul.exitCode, 0) << nul.err;
    EXPECT_EQ(nul.out, std::string("a\\nb\0a\nb\0\\\0plain\\ascii\\of\\over\\eight\0\\\xD0\xB4\0", 41));
}

// With several files, -0 ends the headers and separates the parts with NUL,
// as it ends the names; the text output puts them on lines of their own.
TEST(KlztoolNames, SeveralFilesArePartsSeparatedAsTheNamesAre) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"ab", "c"};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const std::string header = "==> " + path + " <==";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"names", path, path}, header + "\nab\nc\n\n" + header + "\nab\nc\n"},
        {{"names", "-0", path, path},
         header + '\0' + "ab" + '\0' + "c" + '\0' + '\0' + header + '\0' + "ab" + '\0' + "c" + '\0'},
    };
    for (const auto& [args, out] : cases) {
        const test::ToolResult r = test::RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out) << args[1];
    }
}

// names --json writes each name's line by table: every byte of every page,
// and names that mix them at every length, must come out as the library
// writes them (quotes, backslashes and controls escaped as it escapes them).
TEST(JsonNameLines, EachLineIsWhatTheJsonLibraryWrites) {
    std::mt19937 random(5);
    for (const char* page : kCodePages) {
        const cli::JsonNameLines lines(CodePageTable::For(page));
        char out[cli::JsonNameLines::kRoom];
        for (unsigned b = 1; b < 256; ++b) {
            const std::string raw(1, static_cast<char>(b));
            const char* end = lines.Put(out, b, raw);
            ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), LibraryLine(b, raw, page))
                << page << " byte " << b;
        }
        for (int round = 0; round < 2000; ++round) {
            std::string raw(random() % (layout::kNameWindow + 1), 'a');
            for (char& c : raw) {
                const unsigned pick = random() % 10;
                c = static_cast<char>(pick < 5   ? 0x20 + random() % 0x5F
                                      : pick < 7 ? "\"\\\n\x01\x7F"[random() % 5]
                                                 : 1 + random() % 255);
            }
            const std::size_t index = round == 0 ? std::numeric_limits<std::size_t>::max() : random();
            const char* end = lines.Put(out, index, raw);
            ASSERT_LE(static_cast<std::size_t>(end - out), sizeof out);
            ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), LibraryLine(index, raw, page))
                << page << " round " << round;
        }
    }
}

// --json: a line for each file (the code page, as info gives it, and how many
// names follow), then one line per name; a file that cannot be read gives its
// error line, and the next file follows.
TEST(KlztoolNames, JsonIsALineForTheFileThenALinePerName) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"say \"hi\"", "a\\b\nc", "\xE4\xEE\xEC_1", ""};
    const auto bytes = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(bytes);
    const std::string broken = test::WriteTempFile({bytes.begin(), bytes.end() - 1});
    const test::ToolResult r = test::RunTool({"names", path, broken, path, "--json"});
    EXPECT_EQ(r.exitCode, 1);

    const auto info = test::JsonOf(test::RunTool({"info", path, "--json"}));
    std::string header = R"({"format":1,"file":")" + path + R"(","code_page":)" + info["code_page"].dump() +
                         R"(,"name_count":4})" + "\n";
    const std::string names = R"({"index":0,"name":"say \"hi\"","bytes":"7361792022686922"})" + std::string("\n") +
                              R"({"index":1,"name":"a\\b\nc","bytes":"615c620a63"})" + "\n" +
                              R"({"index":2,"name":"дом_1","bytes":"e4eeec5f31"})" + "\n" +
                              R"({"index":3,"name":"","bytes":""})" + "\n";
    const std::string error = R"({"format":1,"file":")" + broken + "\",\"error\":";
    ASSERT_EQ(r.out.rfind(header + names + error, 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - (header + names).size()), header + names) << r.out;
    EXPECT_EQ(info["code_page"]["name"], "windows-1251");
}

TEST(EscapeName, EscapesTheBackslashAsWellAsTheControls) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\\nb", "a\\\\nb"},
        {"a\nb", "a\\nb"},
        {"\\", "\\\\"},
        {"\\\\\t", "\\\\\\\\\\t"},
        {"\xC2\x85\\", "\\x85\\\\"},
        {"\xD0\xB4\\\x7F", "\xD0\xB4\\\\\\x7F"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(cli::EscapeName(text), escaped) << text;
}

TEST(KlztoolNames, AnUnknownCodePageIsAUsageError) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const test::ToolResult r = test::RunTool({"names", path, "--codepage", "no-such-page"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("klztool: --codepage: unknown code page \"no-such-page\""), std::string::npos) << r.err;
}

} // namespace
} // namespace velkar
