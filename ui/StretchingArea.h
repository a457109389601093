#pragma once
#include <vector>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace velkar::ui {

// How a control answers when the area grows beyond its default size, along one axis.
enum class Stretch {
    Stay,   // keeps its place and size
    Grow,   // grows by what the area grew
    Follow, // moves by what the area grew
};

// The window's client area: at its default (and smallest) size every control
// keeps the place the layout gives it; when the area grows, each control
// placed here grows or moves as told, from the place it had at the default size.
class StretchingArea : public QWidget {
    Q_OBJECT
public:
    // `defaultSize` is also the smallest size the area takes.
    StretchingArea(QWidget* parent, QSize defaultSize);

    // Records `control`'s present geometry as its place at the default size;
    // `control` may lie anywhere inside the area.
    void place(QWidget* control, Stretch horizontal, Stretch vertical);
    QSize defaultSize() const { return defaultSize_; }

signals:
    // After the controls took their places for a new size.
    void laidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placed {
        QPointer<QWidget> control;
        QRect atDefault;
        Stretch horizontal, vertical;
    };
    QSize defaultSize_;
    std::vector<Placed> placed_;
};

} // namespace velkar::ui
