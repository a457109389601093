#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "model/CodePage.h"

namespace velkar::cli {
namespace {

int NamesOfFile(const std::string& file, const NamesOptions& options, const std::string& request,
                std::ostream& out) {
    const CollisionFile f = LoadFile(file, ParseDepth::ValidatedNames);
    const std::string codePage = CodePageForFile(f, request).page;
    if (options.json) {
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
        return kExitOk;
    }
    // One conversion per megabyte of names: the code pages convert byte by
    // byte and keep the separators, a converter per name costs more than the
    // names, and one for all of them would hold all their text twice. A name
    // may hold any byte but NUL, so NUL separates them for the conversion.
    std::string raw;
    raw.reserve((1 << 20) + 64);
    std::string shown;
    auto flush = [&] {
        const std::string text = DecodeText(raw, codePage);
        shown.clear();
        if (options.nul) {
            shown = text;
        } else {
            std::size_t start = 0;
            for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
                AppendEscaped(shown, std::string_view(text.data() + start, end - start));
                shown += '\n';
            }
        }
        out.write(shown.data(), static_cast<std::streamsize>(shown.size()));
        raw.clear();
    };
    for (const ObjectName& name : f.ObjectNames) {
        raw += VisibleName(name);
        raw += '\0';
        if (raw.size() >= (1 << 20)) flush();
    }
    flush();
    return kExitOk;
}

} // namespace

int RunNames(const NamesOptions& options, std::ostream& out, std::ostream& err) {
    const std::string request = CodePageArgument(options.codePage);
    return ForEachFile(
        options.files, options.json, out, err,
        [&](const std::string& file) { return NamesOfFile(file, options, request, out); },
        options.nul ? '\0' : '\n');
}

} // namespace velkar::cli
