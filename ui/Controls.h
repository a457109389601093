#pragma once
// Builders for the plain controls of the window, placed in twips and
// dressed in the window's fonts and colours.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velkar::ui {

// The window's font: DejaVu Sans (with Cyrillic glyphs), bold 8.25 pt unless told otherwise.
QFont WindowFont(double points = 8.25, bool bold = true);

// Fills `widget`'s background with `colour`.
void SetBackground(QWidget* widget, const QColor& colour);
// Sets the colour of `widget`'s text.
void SetTextColour(QWidget* widget, const QColor& colour);

// A borderless region or panel filled with `background`.
QWidget* MakePanel(QWidget* parent, const QString& name, const QRect& geometry, const QColor& background);

// A transparent label whose size follows its text, at `left`, `top` twips.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, const QColor& colour);
// A transparent label of a fixed size with its text aligned as told.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Narrows `label`'s font, a quarter point at a time down to 7 pt, until its
// text fits into `width` pixels: the stand-in font runs wider than the one
// the layout was drawn for.
void FitToWidth(QLabel* label, int width);

// A one-line text box.
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QRect& geometry, const QString& text);

// A push button in its own colour, with an optional tooltip.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        const QColor& colour, const QString& tooltip = {});

// An unfilled rectangle with a thin black outline.
QFrame* MakeOutline(QWidget* parent, const QRect& geometry);
// A thin black horizontal line from `left` to `right` at `top` (all in pixels).
QFrame* MakeLine(QWidget* parent, int left, int right, int top);

} // namespace velkar::ui
