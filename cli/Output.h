#pragma once
// Text that klztool writes: echoed text kept to one line, bytes as hex, and
// the check that what was written reached its reader.
#include <cstdint>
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

// Flushes standard output and error. Returns `code` when everything written
// reached them; otherwise 1, after a message on stderr if it can still be
// written.
int FinishOutput(int code);

} // namespace velkar::cli
