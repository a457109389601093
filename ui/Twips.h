#pragma once
// The window's layout is drawn up in twips: 15 of them make one pixel.
#include <QPoint>
#include <QRect>
#include <QtGlobal>

namespace velkar::ui {

inline constexpr double kTwipsPerPixel = 15.0;

// `twips` in whole pixels, rounded to the nearest.
inline int Px(int twips) { return qRound(twips / kTwipsPerPixel); }

// The pixel rectangle of a control placed at Left, Top, Width, Height twips.
inline QRect Twips(int left, int top, int width, int height) { return QRect(Px(left), Px(top), Px(width), Px(height)); }

// The pixel position of a control placed at Left, Top twips.
inline QPoint TwipsAt(int left, int top) { return QPoint(Px(left), Px(top)); }

} // namespace velkar::ui
