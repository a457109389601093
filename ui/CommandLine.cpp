#include "ui/CommandLine.h"

#include <cstdio>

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

CommandLine UsageError(const QString& message) {
    return {std::nullopt, 2, QStringLiteral("velkar: %1\nTry 'velkar --help' for more.\n").arg(message)};
}

} // namespace

CommandLine ParseCommandLine(const QStringList& args) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"), QString(), QStringLiteral("[FILE]"));
    if (!parser.parse(args)) return UsageError(parser.errorText());
    if (parser.isSet(help)) return {std::nullopt, 0, QString::fromUtf8(kHelp)};
    if (parser.isSet(version)) return {std::nullopt, 0, QStringLiteral("velkar " VELKAR_VERSION "\n")};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return UsageError(QStringLiteral("one FILE at most, not %1").arg(files.size()));
    CommandLine line;
    if (!files.isEmpty()) line.file = files.front();
    return line;
}

int FinishCommandLine(const CommandLine& line) {
    const int code = line.exitCode.value_or(0);
    std::fputs(line.output.toLocal8Bit().constData(), code == 0 ? stdout : stderr);
    return code;
}

} // namespace velkar::ui
