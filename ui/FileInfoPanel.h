#pragma once
#include <array>

#include <QWidget>

#include "model/CollisionFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The file information panel: the object counts, the grid descriptor and the
// size limit with its "Сохранить" button. The panel and its widgets carry the
// layout's names as object names (`Frame01`, `Label3`, `Text9` ... `Text17`,
// `Command24` ...).
class FileInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit FileInfoPanel(QWidget* parent);

    // Sets the seven count labels and the nine descriptor boxes from `file`: integers
    // as plain decimals, floats with at most 7 significant digits in the
    // user's locale, except the size limit (SizeLimitBoxText).
    void showFile(const CollisionFile& file);

    CloseImage* closeButton;
    std::array<QLabel*, 7> countLabels;        // the total, then one per kind
    std::array<QLineEdit*, 9> descriptorBoxes; // the grid descriptor, top to bottom
    QLineEdit* sizeLimitBox;                   // the last of them, the one that is saved
    QPushButton* saveButton;
};

// `value` as the window shows a float: at most 7 significant digits, the
// decimal separator of the user's locale, no digit grouping.
QString FloatText(float value);

// The size-limit box's text for `value`: the shortest text that the save
// reads back to the very same float, always with a full stop, so that an
// untouched save writes the bytes that were there; kNaNSizeLimitText for a
// NaN, which no text reads as.
QString SizeLimitBoxText(float value);
inline const QString kNaNSizeLimitText = QStringLiteral("NaN");

} // namespace velkar::ui
