#pragma once
#include <array>

#include <QWidget>

#include "model/CollisionFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The file information panel `Frame01`: the object counts, the grid
// descriptor and the size limit with its "Сохранить" button.
class FileInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit FileInfoPanel(QWidget* parent);

    // Sets the seven count captions and the nine fields from `file`: integers
    // as plain decimals, floats with at most 7 significant digits in the
    // user's locale.
    void showFile(const CollisionFile& file);

    CloseImage* Image2;
    std::array<QLabel*, 7> counts;    // Label3, Label01 ... Label06
    std::array<QLineEdit*, 9> fields; // Text9 ... Text17
    QLineEdit* Text17;
    QPushButton* Command24;
};

// `value` as the window shows a float: at most 7 significant digits, the
// decimal separator of the user's locale, no digit grouping.
QString FloatText(float value);

} // namespace velkar::ui
