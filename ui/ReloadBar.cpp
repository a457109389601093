/*
 * Builds the coloured strip that shows a message and a Reload button. The button is a public
 * member, so the holder connects it, and setFileName fills in the message with the file's name.
 */
#include "ui/ReloadBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/Colours.h"
#include "ui/Controls.h"

namespace velkar::ui {

ReloadBar::ReloadBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reloadBar"));
    // A style sheet, because the tool bar that holds the strip paints over a palette's colour.
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(tr("The file was changed by another program"));
    // The object-name selector keeps the colour on the strip itself and away from its label and
    // button.
    setStyleSheet(QStringLiteral("#reloadBar { background-color: %1; }").arg(colours::kReloadBar.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("reloadText"));
    text_->setFont(WindowFont(8.25, false));
    SetTextColour(text_, colours::kText);
    reloadButton = new QPushButton(tr("&Reload"), this);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setAccessibleName(tr("Reload the changed file"));
    // A stretch of 1 gives the label the spare width, which keeps the button at the right end.
    layout->addWidget(text_, 1);
    layout->addWidget(reloadButton);
}

void ReloadBar::setFileName(const QString& name) {
    // Each call replaces the whole message.
    text_->setText(tr("%1 was changed by another program. What you see may be out of date.").arg(name));
}

} // namespace velkar::ui
