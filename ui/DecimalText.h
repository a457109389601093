#pragma once
// How the find and cube panels read the numbers typed into their boxes.
#include <optional>

#include <QString>

namespace velkar::ui {

// A coordinate typed into the find panel: a whole decimal number with "." or
// "," as the decimal separator, a sign and an exponent, rounded once to a
// 32-bit float. Nothing when the text is anything else or beyond the float range.
std::optional<float> ReadCoordinate(const QString& text);

// The cube panel's separator rule: walking the positions of the original
// text, each "." at that position of the current text becomes "," and the
// text loses its leading and trailing blanks right after the replacement.
QString NormaliseDecimalSeparator(const QString& text);

} // namespace velkar::ui
