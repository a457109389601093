/*
 * Builds the hidden Change Cube panel. It holds a record-number box with Choose, six number boxes
 * for the centre and extents, an editable material list, and Change and Remove buttons. showRecord
 * fills every box from a CubeRecordShape and keeps the shape, name and path. clearRecord empties
 * all of it and disables Change and Remove, which is how the panel starts. pickedMaterial reports
 * a material only while the list shows one of its own entries unchanged.
 */
#include "ui/CubeEditPanel.h"

#include <charconv>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "insert/CubeRecordShape.h"
#include "ui/CloseImage.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/MaterialTable.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"

namespace velkar::ui {
namespace {

QLineEdit* NumberBox(QWidget* panel, const char* name, int left, int top, const QString& spoken) {
    // Wider than the cube panel's boxes: a stored float's exact value can take a dozen digits.
    QLineEdit* box = MakeTextBox(panel, QString::fromLatin1(name), Twips(left, top, 1095, 285), QString());
    box->setFont(WindowFont(8.25, false));
    box->setAccessibleName(spoken);
    return box;
}

QLabel* Caption(QWidget* panel, const char* name, const QString& text, int left, int top, QWidget* buddy) {
    QLabel* label = MakeLabel(panel, QString::fromLatin1(name), text, left, top, Qt::black);
    // The buddy makes a caption's &-letter move the focus to its box; captions without an & only
    // label it.
    label->setBuddy(buddy);
    return label;
}

} // namespace

// std::to_chars with no format writes the shortest text that reads back as the same double, e.g.
// 12.5 gives "12.5" and -3 gives "-3"; 32 characters hold any such text.
QString ExactNumberText(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

CubeEditPanel::CubeEditPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frchange"));
    // Where the cube panel lies, and one row taller for the record number.
    setGeometry(Twips(300, 1440, 5640, 3855));
    SetBackground(this, colours::kPanel);
    auto* bar = new TitleBar(this, {QStringLiteral("chg_title"), tr("Change Cube"), 120, 50, 9.75, colours::kTitleBar,
                                    QStringLiteral("chg_close"), 5280, 50, tr("Close")});
    closeButton = bar->closeImage();
    closeButton->setAccessibleName(tr("Close Change Cube"));

    recordBox = MakeTextBox(this, QStringLiteral("chg_record"), Twips(120, 720, 975, 285), QString());
    recordBox->setFont(WindowFont(8.25, false));
    recordBox->setAccessibleName(tr("Number of the Cube record to change"));
    recordBox->setToolTip(tr("The Cube record's number, from 0, as klztool and the Edit menu name it"));
    Caption(this, "chg_recordLabel", tr("&Record"), 120, 480, recordBox);
    chooseButton = MakeButton(this, QStringLiteral("chg_choose"), tr("C&hoose"), Twips(1320, 720, 975, 285),
                              colours::kFindButton,
                              tr("Fill the boxes with the values of the record typed on the left"));
    chooseButton->setAccessibleName(tr("Choose the Cube record"));
    nameLabel = MakeLabel(this, QStringLiteral("chg_name"), QString(), Twips(2640, 720, 2895, 285), Qt::black);
    nameLabel->setFont(WindowFont(8.25, false));
    nameLabel->setAccessibleName(tr("Name of the chosen cube"));

    centreX = NumberBox(this, "chg_x", 120, 1440, tr("Cube centre X"));
    Caption(this, "chg_xLabel", QStringLiteral("X"), 480, 1200, centreX);
    centreY = NumberBox(this, "chg_y", 120, 2160, tr("Cube centre Y"));
    Caption(this, "chg_yLabel", QStringLiteral("Y"), 480, 1920, centreY);
    centreZ = NumberBox(this, "chg_z", 120, 2880, tr("Cube centre Z"));
    Caption(this, "chg_zLabel", QStringLiteral("Z"), 480, 2640, centreZ);
    lengthBox = NumberBox(this, "chg_l", 1320, 1440, tr("Cube length"));
    Caption(this, "chg_lLabel", tr("Length"), 1440, 1200, lengthBox);
    heightBox = NumberBox(this, "chg_h", 1320, 2160, tr("Cube height"));
    Caption(this, "chg_hLabel", tr("Height"), 1440, 1920, heightBox);
    widthBox = NumberBox(this, "chg_b", 1320, 2880, tr("Cube width"));
    Caption(this, "chg_bLabel", tr("Width"), 1440, 2640, widthBox);

    materialBox = new QComboBox(this);
    materialBox->setObjectName(QStringLiteral("chg_material"));
    materialBox->setGeometry(Twips(2640, 1440, 2895, 315));
    materialBox->setFont(WindowFont(8.25, false));
    materialBox->setEditable(true);
    // Typed text never becomes a new entry, so an entry's index keeps standing for the material
    // code that showRecord and pickedMaterial use.
    materialBox->setInsertPolicy(QComboBox::NoInsert);
    materialBox->setMaxVisibleItems(16);
    materialBox->addItems(SurfaceMaterialEntries());
    // No entry is picked until a record is shown.
    materialBox->setCurrentIndex(-1);
    materialBox->setAccessibleName(tr("Cube surface material"));
    Caption(this, "chg_materialLabel", tr("&Property "), 2640, 1200, materialBox);

    changeButton = MakeButton(this, QStringLiteral("chg_apply"), tr("CHAN&GE CUBE"), Twips(120, 3360, 2655, 375),
                              colours::kCreateButton, tr("Write the new centre, extents and material into the record"));
    changeButton->setAccessibleName(tr("Change the cube"));
    removeButton = MakeButton(this, QStringLiteral("chg_remove"), tr("RE&MOVE CUBE"), Twips(2880, 3360, 2655, 375),
                              colours::kDeleteButton, tr("Take the cube out of every cell and blank its record"));
    removeButton->setAccessibleName(tr("Remove the cube"));
    // Starts with no record: the boxes are empty and Change and Remove stay disabled until
    // showRecord.
    clearRecord();
    hide();
}

void CubeEditPanel::showRecord(const CubeRecordShape& shape, const QString& name, const std::string& path) {
    chosen_ = shape;
    path_ = path;
    name_ = name;
    recordBox->setText(QString::number(shape.record));
    // e.g. an unnamed cube of object 4 shows "(object 4, no name)".
    nameLabel->setText(name.isEmpty() ? tr("(object %1, no name)").arg(shape.objectIndex) : name);
    const CubeInput& in = shape.shape;
    const std::pair<QLineEdit*, double> values[] = {{centreX, in.x},   {centreY, in.y},   {centreZ, in.z},
                                                    {lengthBox, in.l}, {heightBox, in.h}, {widthBox, in.b}};
    for (const auto& [box, value] : values) {
        box->setText(ExactNumberText(value));
        // The leading digits say more than the last ones of a long value.
        box->setCursorPosition(0);
    }
    // The entry's index is the material code, so code 5 selects the sixth entry.
    if (in.material >= 0 && in.material < materialBox->count()) {
        materialBox->setCurrentIndex(in.material);
    } else {
        // A code outside the list stays in sight as its number, and must be picked anew.
        materialBox->setCurrentIndex(-1);
        // e.g. code 99, with fewer entries in the list, shows "99" while pickedMaterial returns
        // nothing.
        materialBox->setEditText(QString::number(in.material));
    }
    changeButton->setEnabled(true);
    removeButton->setEnabled(true);
}

void CubeEditPanel::clearRecord() {
    chosen_.reset();
    name_.clear();
    path_.clear();
    nameLabel->clear();
    // setText, unlike clear(), leaves no step for a box's own Ctrl+Z to bring the old value back with.
    for (QLineEdit* box : {centreX, centreY, centreZ, lengthBox, heightBox, widthBox}) box->setText(QString());
    materialBox->setCurrentIndex(-1);
    // Also clears any text typed into the editable box, so the box shows nothing.
    materialBox->clearEditText();
    changeButton->setEnabled(false);
    removeButton->setEnabled(false);
}

std::optional<int> CubeEditPanel::pickedMaterial() const {
    const int index = materialBox->currentIndex();
    // Text edited away from the entry at the current index counts as no pick: index 3 with its
    // text changed to "12" returns nothing, and so does index -1.
    if (index < 0 || materialBox->currentText() != materialBox->itemText(index)) return std::nullopt;
    return index;
}

} // namespace velkar::ui
