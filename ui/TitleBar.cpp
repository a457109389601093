/*
 * Builds a panel's coloured top band, with its white title label and close image, and the matching
 * bottom band. Heights and places are given in twips and turned into pixels; widths are taken from
 * the panel at creation.
 */
#include "ui/TitleBar.h"

#include <QLabel>

#include "ui/CloseImage.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

namespace velkar::ui {
namespace {
// 375 twips make 25 pixels; 135 make 9.
constexpr int kTitleBarHeight = 375;
constexpr int kBottomBarHeight = 135;
} // namespace

TitleBar::TitleBar(QWidget* panel, const TitleBarLook& look) : QWidget(panel) {
    setGeometry(0, 0, panel->width(), Px(kTitleBarHeight));
    SetBackground(this, look.colour);
    auto* title = MakeLabel(this, look.titleName, look.title, look.titleLeft, look.titleTop, Qt::white);
    title->setFont(WindowFont(look.titlePoints));
    // Sized after the font is set, so the label fits the text at its final size.
    title->adjustSize();
    close_ = new CloseImage(this, look.closeName, look.closeTooltip);
    close_->move(TwipsAt(look.closeLeft, look.closeTop));
}

QWidget* MakeBottomBar(QWidget* panel, int top, const QColor& colour) {
    auto* bar = new QWidget(panel);
    bar->setGeometry(0, Px(top), panel->width(), Px(kBottomBarHeight));
    SetBackground(bar, colour);
    return bar;
}

} // namespace velkar::ui
