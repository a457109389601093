/*
 * Creates and styles plain widgets for the window. Each builder makes a child of the given parent,
 * names it for lookup and places it at the given geometry. Colours go through the palette, with
 * SetBackground also turning on background fill. Buttons are the exception and take a style sheet.
 * FitToWidth shrinks a label's font once its text is set.
 */
#include "ui/Controls.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "ui/Twips.h"

namespace velkar::ui {

QFont WindowFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, a child widget does not paint its Window colour and shows its parent's
    // background instead.
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    // WindowText colours labels and frames and Text colours editable text, so one call serves both
    // kinds.
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QWidget* MakePanel(QWidget* parent, const QString& name, const QRect& geometry, const QColor& background) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    SetBackground(panel, background);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    SetTextColour(label, colour);
    // Only the position is given in twips; adjustSize then sizes the label to its text in the
    // current font.
    label->move(TwipsAt(left, top));
    label->adjustSize();
    return label;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  const QColor& colour, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    SetTextColour(label, colour);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    return label;
}

void FitToWidth(QLabel* label, int width) {
    QFont font = label->font();
    // Stops at 7 pt even if the text is still too wide; starting from 8.25 pt that is at most five
    // steps.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pointSizeF() > 7.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
    // Resizes the label to fit its text in the smaller font.
    label->adjustSize();
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QRect& geometry, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        const QColor& colour, const QString& tooltip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    if (!tooltip.isEmpty()) button->setToolTip(tooltip);
    // A style sheet, because the platform styles ignore a palette's button colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:disabled { color: #808080; }")
                              .arg(colour.name(), colour.darker(115).name()));
    return button;
}

QFrame* MakeOutline(QWidget* parent, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    // A plain Box frame draws its line in the WindowText colour, which this call makes black.
    SetTextColour(frame, Qt::black);
    frame->setGeometry(geometry);
    return frame;
}

QFrame* MakeLine(QWidget* parent, int left, int right, int top) {
    auto* line = new QFrame(parent);
    SetBackground(line, Qt::black);
    // A filled widget one pixel high, so its length is right minus left.
    line->setGeometry(left, top, right - left, 1);
    return line;
}

} // namespace velkar::ui
