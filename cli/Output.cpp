/*
 * Escapes echoed text, writes bytes as hex and text as shell words, and finishes a command's
 * output. AppendEscaped does the escaping for both EscapeControls and EscapeName. FinishOutput
 * checks both streams after flushing and turns a failed write into an exit code.
 * KeepRunningWhenOutputCloses makes a closed pipe show up as a failed write instead of a signal.
 */
#include "cli/Output.h"

#include <signal.h>

#include <cstring>
#include <iostream>

#include "cli/Commands.h"
#include "cli/StandardOutput.h"

namespace velkar::cli {

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        auto u = static_cast<unsigned char>(c);
        // A C1 control character, U+0080 ... U+009F, in UTF-8.
        const bool c1 = u == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) u = static_cast<unsigned char>(text[++i]);
        // For a C1 pair, c is still 0xC2 and matches no named escape, so it falls through to the
        // hex branch.
        if (!c1 && u >= 0x20 && u != 0x7F) out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else {
            out += "\\x";
            out += kDigits[u >> 4];
            out += kDigits[u & 15];
        }
    }
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

std::string EscapeName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A backslash is never part of a longer UTF-8 sequence, so the text
    // between backslashes escapes as it would in the whole.
    for (std::size_t at = 0;;) {
        const std::size_t backslash = text.find('\\', at);
        // When no backslash is left, backslash - at is huge and substr clamps it to the rest of
        // the text.
        AppendEscaped(out, text.substr(at, backslash - at));
        if (backslash == std::string_view::npos) return out;
        out += "\\\\";
        at = backslash + 1;
    }
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string ShellWord(std::string_view text) {
    const bool safe = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                              "0123456789_-+./:,=@%") == std::string_view::npos;
    if (safe) return std::string(text);
    std::string out = "'";
    // Each single quote closes the quotes, adds an escaped quote and reopens them: it's becomes
    // 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int FinishOutput(int code, StandardOutput& output, const std::optional<WrittenChange>& change) {
    std::cout.flush();
    const int outError = output.error();
    // Both the error StandardOutput recorded and the stream's own state count as a failure.
    if (outError != 0 || !std::cout) {
        std::cerr << "klztool: cannot write to standard output"
                  << (outError ? std::string(": ") + std::strerror(outError) : std::string()) << '\n';
        if (change) {
            std::cerr << "klztool: the change was written to " << EscapeControls(change->file)
                      << ", but its report could not be printed\n";
            if (!change->undo.empty()) std::cerr << change->undo << '\n';
        }
        // Any failure to write standard output makes the exit code kExitRefused, whatever the
        // command returned.
        code = kExitRefused;
    }
    std::cerr.flush();
    if (!std::cerr) code = kExitRefused;
    // A retry of a change that was written would make it twice.
    if (code == kExitRefused && change) code = kExitUnreported;
    return code;
}

void KeepRunningWhenOutputCloses() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace velkar::cli
