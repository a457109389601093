#include "ui/UserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace velkar::ui {

std::optional<QString> QtUserDialogs::askOpenPath() {
    QFileDialog dialog(parent_, QStringLiteral("Open Tree.klz"), QString(), QStringLiteral("(Tree.klz) (*.klz)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The one filter is described as "(Tree.klz)" alone, without its pattern.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

void QtUserDialogs::tell(const QString& title, const QString& message) {
    QMessageBox::warning(parent_, title, message);
}

} // namespace velkar::ui
