#include <vector>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "cli/ShownBytes.h"
#include "text/CodePage.h"
#include "text/CodePageTable.h"

namespace velkar::cli {
namespace {

// Prints the names of `f`, whose grid `check` may still be checking:
// nothing is written before it has passed.
void PrintNames(const std::string& file, const CollisionFile& f, GridCheck& check, const NamesOptions& options,
                const std::string& request, std::ostream& out) {
    const std::string codePage = CodePageForFile(f, request).page;
    if (options.json) {
        check.wait();
        Json names = Json::array();
        for (std::size_t i = 0; i < f.ObjectNames.size(); ++i) {
            const std::string_view raw = VisibleName(f.ObjectNames[i]);
            Json name = Json::object();
            name["index"] = i;
            name["name"] = DecodeText(raw, codePage);
            name["bytes"] = Hex({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
            names.push_back(std::move(name));
        }
        Json json = FileJson(file);
        json["codepage"] = codePage;
        json["names"] = std::move(names);
        out << DumpJson(json);
        return;
    }
    const ShownBytes shown(CodePageTable::For(codePage), !options.nul);
    const char separator = options.nul ? '\0' : '\n';
    check.wait();
    // One buffer, written out a megabyte at a time: room for the longest
    // name as shown, its separator, and what Put may write beyond its end.
    constexpr std::size_t kChunk = 1 << 20;
    constexpr std::size_t kRoom = layout::kNameWindow * ShownBytes::kMaxPerByte + ShownBytes::kNameSlack;
    std::vector<char> buffer(kChunk + kRoom);
    char* at = buffer.data();
    const ObjectNameList& names = f.ObjectNames;
    constexpr std::size_t kAhead = 16; // names asked for early: they lie far apart in memory
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + kAhead < names.size()) __builtin_prefetch(names[i + kAhead].data());
        at = shown.PutName(at, names[i]);
        *at++ = separator;
        if (at - buffer.data() >= static_cast<std::ptrdiff_t>(kChunk)) {
            out.write(buffer.data(), at - buffer.data());
            at = buffer.data();
        }
    }
    out.write(buffer.data(), at - buffer.data());
}

} // namespace

int RunNames(const NamesOptions& options, std::ostream& out, std::ostream& err) {
    const std::string request = CodePageArgument(options.codePage);
    return ForEachFile(
        options.files, options.json, out, err,
        [&](const std::string& file) {
            // The names are printed straight from the file's mapping; they are
            // read and the code page chosen while the grid is checked alongside.
            ReadFile(file, ParseDepth::ValidatedNames,
                     [&](CollisionFile& f, GridCheck& check) { PrintNames(file, f, check, options, request, out); });
            return kExitOk;
        },
        options.nul ? '\0' : '\n');
}

} // namespace velkar::cli
