#include <QApplication>

#include "model/ProcessSetup.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[]) {
    velkar::PrepareProcessForWrites();
    QApplication app(argc, argv);
    velkar::ui::MainWindow window;
    window.show();
    return app.exec();
}
