/*
 * Runs set-size-limit. It reads the four bytes at SizeLimit's place in the data section before the
 * edit, has the edit session read TEXT and write SizeLimit as a 32-bit float, and reports the old
 * and new bytes together with the number that was read. TEXT is read twice: ReadBasicNumber gives
 * the double shown to the user, and the session gives the float that is written.
 */
#include <array>
#include <charconv>
#include <cmath>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/HistoryWarning.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "model/ByteReader.h"
#include "session/EditSession.h"
#include "storage/ReadOnlyFile.h"
#include "text/NumberText.h"

namespace velkar::cli {
namespace {

// The shortest text of a 64-bit float, as the number that the text was read as.
std::string DoubleText(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    // With no precision given, to_chars writes the shortest text that reads back as exactly
    // `value`. 64 chars hold any double's text.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

int RunSetSizeLimit(const SizeLimitOptions& options, std::ostream& out, std::ostream& err) {
    RequireFileToWrite(options.file);
    EditSession session;
    OpenFileToWrite(session, options.file, {.depth = ParseDepth::Checked});
    const CollisionFile& f = *session.file();
    // The file offset is the data section's start plus SizeLimit's offset within that section.
    const std::int64_t at = static_cast<std::int64_t>(f.DataOffset) + layout::kSizeLimit;
    std::array<std::uint8_t, 4> old{};
    // The old bytes come from the file itself, before setSizeLimit writes the new value.
    ReadOnlyFile(f.FilePath).read(old.data(), old.size(), at);
    // SaveSizeLimit refuses the text when it reads nothing; then this is not shown.
    const std::optional<double> read = ReadBasicNumber(options.text);
    const SizeLimitEdit edit = session.setSizeLimit(options.text);
    WarnAboutHistory(edit.write.historyWarning, err);
    const float written = edit.written;
    std::array<std::uint8_t, 4> now{};
    // Packing the written float with PutF32 gives the JSON new bytes in the same form as the old
    // ones read from the file.
    PutF32(now.data(), written);
    if (options.json) {
        Json write = Json::object();
        write["offset"] = at;
        write["old"] = Hex(old);
        write["new"] = Hex(now);
        Json json = FileJson(options.file);
        json["text"] = options.text;
        // When no number was read, "read" is an empty string in the JSON and "?" in the text.
        json["read"] = read ? DoubleText(*read) : std::string();
        json["size_limit"] = JsonFloat(written);
        json["writes"] = Json::array({std::move(write)});
        out << DumpJson(json);
        return kExitOk;
    }
    out << "SizeLimit " << FloatText(written) << " written at offset " << at << " (read "
        << (read ? DoubleText(*read) : std::string("?")) << " from \"" << EscapeControls(options.text) << "\")\n";
    return kExitOk;
}

} // namespace velkar::cli
