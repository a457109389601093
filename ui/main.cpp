#include <QApplication>

#include "storage/ProcessSetup.h"
#include "ui/AppIcon.h"
#include "ui/CommandLine.h"
#include "ui/Language.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[]) {
    using namespace velkar::ui;
    velkar::PrepareProcessForWrites();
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
    window.show();
    if (line.file) window.openFile(*line.file);
    return app.exec();
}
