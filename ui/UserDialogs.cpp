#include "ui/UserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velkar::ui {

std::optional<QString> QtUserDialogs::askOpenPath(const QString& folder) {
    QFileDialog dialog(parent_, QStringLiteral("Open Tree.klz"), folder, QStringLiteral("(Tree.klz) (*.klz)"));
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

void QtUserDialogs::explain(const QString& title, const QString& message, const QString& details) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, parent_);
    box.setDetailedText(details);
    box.exec();
}

bool QtUserDialogs::offerReload(const QString& title, const QString& message, const QString& details) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent_);
    box.setDetailedText(details);
    QPushButton* reload = box.addButton(QObject::tr("Reload"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Close);
    box.setDefaultButton(reload);
    box.exec();
    return box.clickedButton() == reload;
}

} // namespace velkar::ui
