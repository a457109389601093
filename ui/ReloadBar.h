#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace velkar::ui {

// The slim strip that tells, without stopping the user, that another program
// changed the open file, with the "Reload" button beside the sentence. Its
// parts carry the names `reloadBar`, `reloadText` and `reloadButton`.
class ReloadBar : public QWidget {
    Q_OBJECT
public:
    explicit ReloadBar(QWidget* parent);
    // Names the changed file in the sentence.
    void setFileName(const QString& name);

    QPushButton* reloadButton;

private:
    QLabel* text_;
};

} // namespace velkar::ui
