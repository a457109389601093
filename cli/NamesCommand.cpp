#include <functional>
#include <memory>
#include <vector>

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

// Makes put(to, i, window) for every name i of `names` and its window, in
// chunks of 64 KiB: as large as a pipe takes at once, and no larger, since
// every page of a fresh buffer costs a fault. While the grid is still being
// checked the chunks are kept, as many as the command's memory allows, so
// that the names are made while the check runs. Once it has passed, head()
// and those chunks are written, and the rest go out through one chunk as
// they are made. Nothing is written when the check refuses the file.
template <class Put>
void WriteEachName(const ObjectNameList& names, std::size_t room, const Put& put, GridCheck& check,
                   const std::function<void()>& head, std::ostream& out) {
    constexpr std::size_t kChunk = 1 << 16;
    constexpr std::size_t kAhead = 16; // names asked for early: they lie far apart in memory
    const std::size_t count = names.size();
    // What is held shares the command's memory with the name table's four
    // bytes a name: together they stay within 32 MiB.
    constexpr std::size_t kHeldBudget = std::size_t{32} << 20;
    const std::size_t mostHeld = kHeldBudget > 4 * count ? (kHeldBudget - 4 * count) / kChunk : 0;
    const ObjectNameList::Windows windows = count > 0 ? names.windows() : ObjectNameList::Windows();
    std::size_t i = 0;
    // Makes names from i on into `chunk` until it is full or the names end; returns its length.
    const auto fill = [&](char* chunk) {
        char* at = chunk;
        for (; i < count && at - chunk < static_cast<std::ptrdiff_t>(kChunk); ++i) {
            if (i + kAhead < count) __builtin_prefetch(windows[i + kAhead].data());
            at = put(at, i, windows[i]);
        }
        return static_cast<std::size_t>(at - chunk);
    };
    struct Held {
        std::unique_ptr<char[]> bytes;
        std::size_t length;
    };
    std::vector<Held> held;
    while (i < count && held.size() < mostHeld && !check.done()) {
        auto chunk = std::make_unique_for_overwrite<char[]>(kChunk + room);
        const std::size_t length = fill(chunk.get());
        held.push_back({std::move(chunk), length});
    }
    check.wait();
    head();
    for (const Held& h : held) out.write(h.bytes.get(), static_cast<std::streamsize>(h.length));
    held.clear();
    if (i == count) return;
    const auto chunk = std::make_unique_for_overwrite<char[]>(kChunk + room);
    // Every name makes at least its separator: nothing made is the end.
    for (std::size_t length = fill(chunk.get()); length > 0; length = fill(chunk.get()))
        out.write(chunk.get(), static_cast<std::streamsize>(length));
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
        WriteEachName(
            names, JsonNameLines::kRoom,
            [&](char* at, std::size_t i, ObjectName window) { return lines.Put(at, i, VisibleName(window)); }, check,
            [&] { out << DumpJson(json); }, out);
        return;
    }
    const ShownBytes shown(CodePageTable::For(codePage.page), !options.nul);
    const char separator = options.nul ? '\0' : '\n';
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
        check, [] {}, out);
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
