#pragma once
// Text that klztool writes: echoed text kept to one line, bytes as hex, and
// the check that what was written reached its reader.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velkar::cli {

// `text` with every control character (bytes below 0x20 and 0x7F, and the
// UTF-8 of U+0080 ... U+009F) written as an escape: \n, \r, \t, or \xNN with
// NN the character's code; everything else as it is.
std::string EscapeControls(std::string_view text);
// EscapeControls(text) appended to `out`.
void AppendEscaped(std::string& out, std::string_view text);
// EscapeControls(text) with each backslash doubled too, so that the text
// reads back unambiguously: "\\n" is a backslash and an n, "\n" a line feed.
std::string EscapeName(std::string_view text);

// `bytes` as lower-case hexadecimal, two digits a byte, nothing between.
std::string Hex(std::span<const std::uint8_t> bytes);

// `text` as one word for a POSIX shell: as it is when it holds only safe
// characters, else in single quotes.
std::string ShellWord(std::string_view text);

class StandardOutput;

// A change that a writing command wrote to its file.
struct WrittenChange {
    std::string file;
    std::string undo; // the line that undoes it, "undo: klztool ...", or empty
};

// Flushes standard output (`output`) and error. Returns `code` when
// everything written reached them. Otherwise says on stderr, if it still
// can, that standard output cannot be written and why, and returns 1; or,
// when `change` was written, says that it was (with its undo line) and
// returns kExitUnreported, so that no one takes the change for undone.
int FinishOutput(int code, StandardOutput& output, const std::optional<WrittenChange>& change = std::nullopt);

// Lets a writing command live on when its reader goes away: SIGPIPE is
// ignored, and a write to a closed pipe fails with EPIPE instead of ending
// the program before it can say that its change was written. Cannot fail.
void KeepRunningWhenOutputCloses();

} // namespace velkar::cli
