#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

namespace velkar::ui {

class CloseImage;

// How a panel's title bar looks: the title text and its place and size, the
// band's colour, and the close image's name, place and tooltip (twips).
struct TitleBarLook {
    QString titleName;
    QString title;
    int titleLeft, titleTop;
    double titlePoints;
    QColor colour;
    QString closeName;
    int closeLeft, closeTop;
    QString closeTooltip;
};

// The band across the top of a panel, 375 twips high, with the title in
// white on its left and the close image near its right end.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(QWidget* panel, const TitleBarLook& look);
    CloseImage* closeImage() const { return close_; }

private:
    CloseImage* close_;
};

// The band in the title bar's colour, 135 twips high, along a panel's bottom
// edge at `top` twips.
QWidget* MakeBottomBar(QWidget* panel, int top, const QColor& colour);

} // namespace velkar::ui
