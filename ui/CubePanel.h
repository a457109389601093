#pragma once
#include <optional>

#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The cube panel: the box's centre and extents, the material drop-down, the
// progress bar, the name and "CREATE CUBE". The panel and its widgets carry
// the layout's names as object names (`frkub`, `kub_x`, `svoystvo`, `imyat`,
// `Command34` ...).
class CubePanel : public QWidget {
    Q_OBJECT
public:
    explicit CubePanel(QWidget* parent);

    // The MaterialCode of the entry last picked from the drop-down's list;
    // nothing when none is picked or the text was typed over since.
    std::optional<int> pickedMaterial() const { return picked_ < 0 ? std::nullopt : std::optional(picked_); }

    CloseImage* closeButton;
    // The number boxes; the extents are named with "Box" so as not to hide
    // QWidget::width() and height().
    QLineEdit* centreX;
    QLineEdit* centreY;
    QLineEdit* centreZ;
    QLineEdit* lengthBox;
    QLineEdit* heightBox;
    QLineEdit* widthBox;
    QComboBox* materialBox;
    QProgressBar* progressBar;
    QLineEdit* nameBox;
    QPushButton* createButton;

private:
    int picked_ = -1;
};

} // namespace velkar::ui
