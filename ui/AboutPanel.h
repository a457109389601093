#pragma once
#include <QWidget>

class QLabel;

namespace velkar::ui {

class CloseImage;

// The About panel: title bar, two credit lines and the date line. The panel
// and its widgets carry the layout's names as object names (`pro`, `Image3`,
// `Label70` ...).
class AboutPanel : public QWidget {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent);

    CloseImage* closeButton;
    QLabel* programmingCredit;
    QLabel* decodingCredit; // who decoded the file format
    QLabel* dateLine;
};

} // namespace velkar::ui
