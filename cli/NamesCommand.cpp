#include <memory>
#include <span>

#include "cli/ArgumentValues.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonNameLines.h"
#include "cli/JsonOutput.h"
#include "cli/ShownBytes.h"
#include "text/CodePageTable.h"

namespace velkar::cli {
namespace {

// Writes put(to, i, window) for every name i of `names` and its window
// through one buffer, out 64 KiB at a time; `room` is the most that one put
// may write.
template <class Put>
void WriteEachName(const ObjectNameList& names, std::size_t room, const Put& put, std::ostream& out) {
    // As large as a pipe takes at once, and no larger: every page of a fresh
    // buffer costs a fault, which a megabyte made a tenth of a small file's run.
    const std::size_t count = names.size();
    if (count == 0) return;
    constexpr std::size_t kChunk = 1 << 16;
    const auto storage = std::make_unique_for_overwrite<char[]>(kChunk + room);
    const std::span<char> buffer(storage.get(), kChunk + room);
    char* at = buffer.data();
    constexpr std::size_t kAhead = 16; // names asked for early: they lie far apart in memory
    const ObjectNameList::Windows windows = names.windows();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(windows[i + kAhead].data());
        at = put(at, i, windows[i]);
        if (at - buffer.data() >= static_cast<std::ptrdiff_t>(kChunk)) {
            out.write(buffer.data(), at - buffer.data());
            at = buffer.data();
        }
    }
    out.write(buffer.data(), at - buffer.data());
}

// Prints the names of `f`, whose grid `check` may still be checking:
// nothing is written before it has passed.
void PrintNames(const std::string& file, const CollisionFile& f, GridCheck& check, const NamesOptions& options,
                const std::string& request, std::ostream& out) {
    const CodePageChoice codePage = CodePageForFile(f, request);
    const ObjectNameList& names = f.ObjectNames;
    if (options.json) {
        // A line for the file, then one for each name: one line of all the
        // names would be too long for most tools that read lines.
        const JsonNameLines lines(CodePageTable::For(codePage.page));
        Json json = FileJson(file);
        json["code_page"] = CodePageJson(codePage);
        json["name_count"] = names.size();
        check.wait();
        out << DumpJson(json);
        WriteEachName(
            names, JsonNameLines::kRoom,
            [&](char* at, std::size_t i, ObjectName window) { return lines.Put(at, i, VisibleName(window)); }, out);
        return;
    }
    const ShownBytes shown(CodePageTable::For(codePage.page), !options.nul);
    const char separator = options.nul ? '\0' : '\n';
    check.wait();
    // Room for the longest name as shown, its separator, and what PutName may
    // write beyond its end.
    constexpr std::size_t kRoom = layout::kNameWindow * ShownBytes::kMaxPerByte + ShownBytes::kNameSlack;
    WriteEachName(
        names, kRoom,
        [&](char* at, std::size_t, ObjectName window) {
            at = shown.PutName(at, window);
            *at++ = separator;
            return at;
        },
        out);
}

} // namespace

int RunNames(const NamesOptions& options, std::ostream& out, std::ostream& err) {
    const std::string request = CodePageArgument(options.codePage);
    return ForEachFile(
        options.files, options.json, out, err,
        [&](const std::string& file) {
            // The names are printed straight from the file's mapping; they are
            // read and the code page chosen while the grid is checked alongside.
            ReadFile(file, ParseDepth::Checked,
                     [&](CollisionFile& f, GridCheck& check) { PrintNames(file, f, check, options, request, out); });
            return kExitOk;
        },
        options.nul ? '\0' : '\n');
}

} // namespace velkar::cli
