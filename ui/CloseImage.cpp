/*
 * Draws a rounded red square with a white cross into a pixmap once, and paints that pixmap as a
 * small button that can take the focus. A yellow ring shows the focus. Enter or Return act as a
 * click, and other keys go to the base button.
 */
#include "ui/CloseImage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace velkar::ui {
namespace {

QPixmap CrossPicture() {
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0xC0, 0x30, 0x30));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(13, 13));
    painter.drawLine(QPointF(13, 5), QPointF(5, 13));
    return picture;
}

} // namespace

CloseImage::CloseImage(QWidget* parent, const QString& name, const QString& tooltip) : QAbstractButton(parent) {
    setObjectName(name);
    setToolTip(tooltip);
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CloseImage::paintEvent(QPaintEvent*) {
    // Built on the first paint and then shared by every CloseImage.
    static const QPixmap picture = CrossPicture();
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
    // The picture fills the button, so the focus shows as a ring around the cross.
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0xFF, 0xE0, 0x40), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CloseImage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // click() emits clicked just as a mouse click does; Space and every other key fall through
        // to QAbstractButton.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace velkar::ui
