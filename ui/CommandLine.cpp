/*
 * Reads the program's arguments before the toolkit starts and prints whatever must be shown before
 * ending. WithoutQtOptions strips the toolkit's own options. ParseCommandLine turns the rest into
 * a CommandLine, which holds either the file to open or an exit code with its text.
 * FinishCommandLine writes that text to the right stream and returns the exit status.
 */
#include "ui/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QCommandLineParser>

namespace velkar::ui {

namespace {

const char* const kHelp = "Usage: velkar [OPTIONS] [FILE]\n"
                          "Velkar edits the collision file of a game level (tree.klz).\n"
                          "\n"
                          "Arguments:\n"
                          "  FILE           a collision file to open at the start, as File > Open tree.klz does\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "Qt's own options (e.g. -platform offscreen) are accepted as well.\n"
                          "Exit status: 0 when the window was closed, 2 on a usage error.\n";

// Exit status 2, with the parser's message followed by a pointer to --help, bound for stderr.
CommandLine UsageError(const QString& message) {
    return {std::nullopt, 2, QStringLiteral("velkar: %1\nTry 'velkar --help' for more.\n").arg(message)};
}

// Qt's own options (QCoreApplication, QGuiApplication, QApplication and the
// X11 platform), as Qt 6 takes them out of the arguments it is given.
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "geometry",
                                           "qwindowtitle",
                                           "title",
                                           "qwindowicon",
                                           "icon",
                                           "session",
                                           "style",
                                           "stylesheet",
                                           "display",
                                           "name",
                                           "visual"};
const char* const kQtFlags[] = {"reverse", "testability", "widgetcount", "nograb", "dograb", "sync"};
// Matched by prefix, so both "--style=fusion" and "-style=fusion" are dropped.
const char* const kQtOptionsWithEquals[] = {"qmljsdebugger=", "style=", "stylesheet="};

bool IsOneOf(const QString& word, const auto& names) {
    for (const char* name : names) {
        if (word == QLatin1String(name)) return true;
    }
    return false;
}

bool StartsWithOneOf(const QString& word, const auto& prefixes) {
    for (const char* prefix : prefixes) {
        if (word.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

} // namespace

QStringList WithoutQtOptions(const QStringList& args) {
    QStringList kept;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Qt reads "--platform" as "-platform"; args[0] is the program.
        const QString word = arg.startsWith(QLatin1String("--")) ? arg.mid(2) : arg.mid(1);
        // A lone "-" is kept as an argument, and args[0] is never taken for an option.
        const bool option = i > 0 && arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        if (option && IsOneOf(word, kQtOptionsWithValue)) {
            // The value is skipped too: ["velkar", "-platform", "offscreen", "a.klz"] keeps
            // ["velkar", "a.klz"]. A value-taking option as the last argument simply ends the
            // loop.
            ++i;
            continue;
        }
        if (option && (IsOneOf(word, kQtFlags) || StartsWithOneOf(word, kQtOptionsWithEquals))) continue;
        kept << arg;
    }
    return kept;
}

CommandLine ParseCommandLine(const QStringList& args) {
    QCommandLineParser parser;
    // Lets "-help" and "-version" read as their long forms.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"), QString(), QStringLiteral("[FILE]"));
    // parse, unlike process, neither prints nor exits, so every outcome comes back as a
    // CommandLine.
    if (!parser.parse(args)) return UsageError(parser.errorText());
    if (parser.isSet(help)) return {std::nullopt, 0, QString::fromUtf8(kHelp)};
    if (parser.isSet(version)) return {std::nullopt, 0, QStringLiteral("velkar " VELKAR_VERSION "\n")};
    const QStringList files = parser.positionalArguments();
    // e.g. "velkar a.klz b.klz" fails with "one FILE at most, not 2".
    if (files.size() > 1) return UsageError(QStringLiteral("one FILE at most, not %1").arg(files.size()));
    CommandLine line;
    if (!files.isEmpty()) line.file = files.front();
    return line;
}

int FinishCommandLine(const CommandLine& line) {
    const int code = line.exitCode.value_or(0);
    // A usage error goes to stderr, and its code is returned unchanged.
    if (code != 0) {
        std::fputs(line.output.toLocal8Bit().constData(), stderr);
        return code;
    }
    // Cleared so that strerror reports the failing write rather than an older error.
    errno = 0;
    // A full disk shows only when the buffer is written out, so the flush is checked too.
    if (std::fputs(line.output.toLocal8Bit().constData(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "velkar: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace velkar::ui
