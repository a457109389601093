#include "ui/CloseImage.h"

#include <QMouseEvent>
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

CloseImage::CloseImage(QWidget* parent, const QString& name, const QString& tooltip) : QLabel(parent) {
    setObjectName(name);
    setToolTip(tooltip);
    setPixmap(CrossPicture());
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
}

void CloseImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mousePressEvent(event);
}

} // namespace velkar::ui
