#pragma once
#include <QLabel>

namespace velkar::ui {

// The 18 x 18 close picture at the right end of a panel's title bar: a
// label with a tooltip that reports a click of the left mouse button.
class CloseImage : public QLabel {
    Q_OBJECT
public:
    CloseImage(QWidget* parent, const QString& name, const QString& tooltip);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace velkar::ui
