#pragma once
#include <QAbstractButton>

namespace velkar::ui {

// The 18 x 18 close picture at the right end of a panel's title bar: a
// button that shows only the picture and its tooltip, taken by a click of
// the left mouse button or, once it has the focus, by Space or Enter.
class CloseImage : public QAbstractButton {
    Q_OBJECT
public:
    CloseImage(QWidget* parent, const QString& name, const QString& tooltip);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velkar::ui
