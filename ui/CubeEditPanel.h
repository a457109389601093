#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "insert/CubeRecordShape.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkar::ui {

class CloseImage;

// The "Change Cube" panel: the number of the Cube record to change and its
// "Choose" button, the record's centre, extents and material as the cube
// panel shows a new cube's, its name, and "CHANGE CUBE" and "REMOVE CUBE".
// The panel and its widgets carry object names of their own (`frchange`,
// `chg_record`, `chg_x` ... `chg_apply`, `chg_remove`).
class CubeEditPanel : public QWidget {
    Q_OBJECT
public:
    explicit CubeEditPanel(QWidget* parent);

    // Fills the boxes with `shape`'s values and `name` (empty: no name) and
    // remembers the record, of the file at `path`, as the chosen one.
    void showRecord(const CubeRecordShape& shape, const QString& name, const std::string& path);
    // Forgets the chosen record and empties the boxes, keeping the typed record number.
    void clearRecord();
    // The record whose values the boxes were filled with, as read then;
    // nothing before a choice.
    const std::optional<CubeRecordShape>& chosen() const { return chosen_; }
    // The name shown for the chosen record; empty when it has none.
    const QString& chosenName() const { return name_; }
    // The path of the file the chosen record belongs to; empty before a choice.
    const std::string& chosenPath() const { return path_; }
    // The MaterialCode of the entry picked in the drop-down; nothing when the
    // text does not name an entry of its list.
    std::optional<int> pickedMaterial() const;

    CloseImage* closeButton;
    QLineEdit* recordBox;
    QPushButton* chooseButton;
    QLabel* nameLabel;
    QLineEdit* centreX;
    QLineEdit* centreY;
    QLineEdit* centreZ;
    QLineEdit* lengthBox;
    QLineEdit* heightBox;
    QLineEdit* widthBox;
    QComboBox* materialBox;
    QPushButton* changeButton;
    QPushButton* removeButton;

private:
    std::optional<CubeRecordShape> chosen_;
    QString name_;
    std::string path_;
};

// The shortest text that reads back to exactly `value`, with a full stop as
// the decimal point ("12.5", "0.1", "1e+30").
QString ExactNumberText(double value);

} // namespace velkar::ui
