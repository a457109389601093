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

// Whether an area may become smaller than its default size.
enum class Shrinking {
    Refused, // the default size is the smallest: a scroll area around it shows the rest
    Allowed, // in width: controls that grow with the area shrink with it too
};

// A region of the window: at its default size every control keeps the place
// the layout gives it; when the area grows, each control placed here grows or
// moves as told, from the place it had at the default size.
class StretchingArea : public QWidget {
    Q_OBJECT
public:
    StretchingArea(QWidget* parent, QSize defaultSize, Shrinking shrinking = Shrinking::Refused);

    // Records `control`'s present geometry as its place at the default size;
    // `control` may lie anywhere inside the area.
    void place(QWidget* control, Stretch horizontal, Stretch vertical);
    QSize defaultSize() const { return defaultSize_; }
    // The default size.
    QSize sizeHint() const override;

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
    Shrinking shrinking_;
    std::vector<Placed> placed_;
};

} // namespace velkar::ui
