#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QTimer>

#include "storage/Notice.h"
#include "storage/ProcessSetup.h"
#include "ui/AppIcon.h"
#include "ui/CommandLine.h"
#include "ui/Language.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[]) {
    using namespace velkar::ui;
    velkar::PrepareProcessForWrites();
    velkar::SetNoticeHandler(
        [](const std::string& text) { std::fprintf(stderr, "velkar: warning: %s\n", text.c_str()); });
    // Help, version and usage errors are answered before the toolkit starts, so they need no display.
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i) rawArgs << QString::fromLocal8Bit(argv[i]);
    CommandLine line = ParseCommandLine(WithoutQtOptions(rawArgs));
    if (line.exitCode) return FinishCommandLine(line);

    QApplication app(argc, argv);
    // Where the recent files and the language are remembered.
    QApplication::setOrganizationName(QStringLiteral("Velkar"));
    QApplication::setApplicationName(QStringLiteral("velkar"));
    Language::install();
    // Read again without Qt's own options (-platform, -style, ...), which QApplication took out.
    line = ParseCommandLine(QApplication::arguments());
    if (line.exitCode) return FinishCommandLine(line);
    QApplication::setApplicationVersion(QStringLiteral(VELKAR_VERSION));
    // Where the remembered settings (the code page) are kept.
    QApplication::setOrganizationName(QStringLiteral("Velkar"));
    QApplication::setApplicationName(QStringLiteral("velkar"));
    QApplication::setDesktopFileName(QStringLiteral("org.velkar.Velkar"));
    QApplication::setWindowIcon(AppIcon());
    MainWindow window;
    window.restoreLayout();
    window.show();
    // Opened once the window is on the screen, so that a message about the
    // file comes over the window rather than at the screen's corner.
    if (line.file) QTimer::singleShot(0, &window, [&window, path = *line.file] { window.openFile(path); });
    const int exitCode = QApplication::exec();
    // Every write is complete and every setting stored by now; letting go of
    // a large file's state would only keep the process alive for a second or two.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
