/*
 * Implements UserDialogs with modal Qt dialogs over parent_. Each call blocks in exec() until the
 * user answers, then turns the clicked button into the interface's return value.
 */
#include "ui/UserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velkar::ui {

std::optional<QString> QtUserDialogs::askOpenPath(const QString& folder) {
    // Titled as the menu item that opens it.
    QFileDialog dialog(parent_, QStringLiteral("Open tree.klz"), folder);
    dialog.setNameFilters({QStringLiteral("(Tree.klz) (*.klz)"), QObject::tr("All files (*)")});
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The collision files' filter is described as "(Tree.klz)" alone, without its pattern.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Cancelling and accepting with nothing selected both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

void QtUserDialogs::tell(const QString& title, const QString& message) {
    QMessageBox::warning(parent_, title, message);
}

void QtUserDialogs::explain(const QString& title, const QString& message, const QString& details) {
    // Unlike the base class default, the details go in the box's expandable section instead of the
    // message text.
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, parent_);
    box.setDetailedText(details);
    box.exec();
}

bool QtUserDialogs::offerReload(const QString& title, const QString& message, const QString& details) {
    // NoButton, so that only the Reload and Close buttons added below appear.
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent_);
    box.setDetailedText(details);
    QPushButton* reload = box.addButton(QObject::tr("Reload"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Close);
    box.setDefaultButton(reload);
    box.exec();
    // Any answer but Reload gives false.
    return box.clickedButton() == reload;
}

} // namespace velkar::ui

namespace velkar::ui {

NoCellAnswer QtUserDialogs::askNoCells(const QString& title, const QString& message, bool canClip) {
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent_);
    QPushButton* anyway = box.addButton(QObject::tr("Create it &anyway"), QMessageBox::AcceptRole);
    QPushButton* clip =
        canClip ? box.addButton(QObject::tr("&Enter it into the cells it covers"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter picks clipping when it is offered, else Cancel, never Create anyway.
    box.setDefaultButton(clip ? clip : cancel);
    box.exec();
    if (box.clickedButton() == anyway) return NoCellAnswer::CreateAnyway;
    if (clip && box.clickedButton() == clip) return NoCellAnswer::ClipToGrid;
    // Anything else, the Cancel button included, ends as Cancel.
    return NoCellAnswer::Cancel;
}

bool QtUserDialogs::confirm(const QString& title, const QString& message) {
    // No is the default button, so pressing Enter does not go ahead.
    return QMessageBox::question(parent_, title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace velkar::ui
