// The code page that the window reads and writes the open file's names in.
#include <QLabel>

#include "ui/CodePageMenu.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"

namespace velkar::ui {

void MainWindow::applyCodePage() {
    if (!session_.isOpen()) return;
    session_.chooseCodePage(codePageMenu_->request());
    codePageMenu_->rememberFor(openPath_);
    showCodePage();
}

void MainWindow::showCodePage() {
    if (!session_.isOpen()) {
        codePageLabel_->clear();
        return;
    }
    const CodePageChoice& codePage = session_.codePage();
    objectNames_->setCodePage(codePage.page);
    codePageLabel_->setText(
        QStringLiteral("Code page %1 (%2)")
            .arg(QString::fromStdString(codePage.page), codePage.source == CodePageSource::Requested
                                                            ? QStringLiteral("chosen in File > Code page")
                                                            : QString::fromStdString(CodePageOrigin(codePage.source))));
    placeCodePageLabel();
}

void MainWindow::placeCodePageLabel() {
    // At the right end of the path's line, over the end of a path too long to leave it room.
    const int width = codePageLabel_->fontMetrics().horizontalAdvance(codePageLabel_->text()) + 8;
    const QRect line = pathLabel_->geometry();
    codePageLabel_->setGeometry(line.right() + 1 - width, line.top(), width, line.height());
}

} // namespace velkar::ui
