#pragma once
#include <optional>

#include <QString>
#include <QStringList>

namespace velkar::ui {

// What `velkar [OPTIONS] [FILE]` asks for.
struct CommandLine {
    std::optional<QString> file; // the collision file to open at the start
    std::optional<int> exitCode; // set when the program ends at once: help, version (0) or a usage error (2)
    QString output;              // printed before ending: on stdout when exitCode is 0, else on stderr
};

// Returns `args` without the options that Qt takes for itself (-platform NAME,
// -style NAME, -reverse, ...; with one dash or two), so that the command line
// can be read before the toolkit starts and needs no display. Never fails.
QStringList WithoutQtOptions(const QStringList& args);

// Reads velkar's arguments, `args[0]` being the program. Never fails: a usage
// error is exit code 2 with its message in `output`.
CommandLine ParseCommandLine(const QStringList& args);

// Prints a command line's output where it belongs; returns its exit code (0
// when it has none), or 1 with a message on stderr when the help or the
// version could not be written to stdout (a full disk, a closed pipe).
int FinishCommandLine(const CommandLine& line);

} // namespace velkar::ui
