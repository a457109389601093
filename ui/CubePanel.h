#pragma once
#include <optional>

#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The cube panel `frkub`: the box's centre and extents, the material
// drop-down, the progress bar, the name and "CREATE CUBE".
class CubePanel : public QWidget {
    Q_OBJECT
public:
    explicit CubePanel(QWidget* parent);

    // The MaterialCode of the entry last picked from the drop-down's list;
    // nothing when none is picked or the text was typed over since.
    std::optional<int> pickedMaterial() const { return picked_ < 0 ? std::nullopt : std::optional(picked_); }

    CloseImage* Image6;
    QLineEdit* kub_x;
    QLineEdit* kub_y;
    QLineEdit* kub_z;
    QLineEdit* kub_l;
    QLineEdit* kub_h;
    QLineEdit* kub_b;
    QComboBox* svoystvo;
    QProgressBar* ProgressBar1;
    QLineEdit* imyat;
    QPushButton* Command34;

private:
    int picked_ = -1;
};

} // namespace velkar::ui
