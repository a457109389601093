#pragma once
#include <QWidget>

class QLabel;

namespace velkar::ui {

class CloseImage;

// The About panel `pro`: title bar, two credit lines and the date line.
class AboutPanel : public QWidget {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent);

    CloseImage* Image3;
    QLabel* Label70;  // credit line for the programming
    QLabel* Label71;  // credit line for the decoding of the file format
    QLabel* Label72;  // the date line
};

} // namespace velkar::ui
