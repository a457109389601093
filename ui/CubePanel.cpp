/*
 * Builds the hidden panel for creating a cube: three centre boxes and three extent boxes in two
 * columns, an editable material drop-down, a progress bar, a name box and the create button, each
 * at a fixed position. Three signal handlers keep picked_ in step with the drop-down, and
 * pickedMaterial reads it; every other value lives in the widgets, which callers reach through the
 * public pointers.
 */
#include "ui/CubePanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ui/CloseImage.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"

namespace velkar::ui {
namespace {

// Each number box is 975 by 285, starts at "0" and uses the 8.25 point window font, so all six
// look alike.
QLineEdit* NumberBox(QWidget* panel, const char* name, int left, int top) {
    QLineEdit* box = MakeTextBox(panel, QString::fromLatin1(name), Twips(left, top, 975, 285), QStringLiteral("0"));
    box->setFont(WindowFont(8.25, false));
    return box;
}

} // namespace

CubePanel::CubePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frkub"));
    setGeometry(Twips(300, 1440, 5640, 3135));
    SetBackground(this, colours::kPanel);
    auto* bar = new TitleBar(this, {QStringLiteral("Label108"), QStringLiteral("Create Cube"), 120, 50, 9.75,
                                    colours::kTitleBar, QStringLiteral("Image6"), 5280, 50, QStringLiteral("Close")});
    closeButton = bar->closeImage();

    MakeLabel(this, QStringLiteral("Label94"), QStringLiteral("X"), 480, 480, Qt::black);
    centreX = NumberBox(this, "kub_x", 120, 720);
    MakeLabel(this, QStringLiteral("Label101"), QStringLiteral("Y"), 480, 1200, Qt::black);
    centreY = NumberBox(this, "kub_y", 120, 1440);
    MakeLabel(this, QStringLiteral("Label102"), QStringLiteral("Z"), 480, 1920, Qt::black);
    centreZ = NumberBox(this, "kub_z", 120, 2160);
    MakeLabel(this, QStringLiteral("Label104"), QStringLiteral("Length"), 1440, 480, Qt::black);
    lengthBox = NumberBox(this, "kub_l", 1320, 720);
    // Of the six captions only Height is centred.
    MakeLabel(this, QStringLiteral("Label103"), QStringLiteral("Height"), 1440, 1200, Qt::black)
        ->setAlignment(Qt::AlignHCenter);
    heightBox = NumberBox(this, "kub_h", 1320, 1440);
    MakeLabel(this, QStringLiteral("Label105"), QStringLiteral("Width"), 1440, 1920, Qt::black);
    widthBox = NumberBox(this, "kub_b", 1320, 2160);

    MakeLabel(this, QStringLiteral("Label107"), QStringLiteral("Property "), 2640, 480, Qt::black);
    materialBox = new QComboBox(this);
    materialBox->setObjectName(QStringLiteral("svoystvo"));
    materialBox->setGeometry(Twips(2640, 720, 2895, 315));
    materialBox->setFont(WindowFont(8.25, false));
    materialBox->setEditable(true);
    // Typed text never becomes an entry of the list.
    materialBox->setInsertPolicy(QComboBox::NoInsert);
    materialBox->setMaxVisibleItems(16);
    connect(materialBox, &QComboBox::currentIndexChanged, this, [this](int index) { picked_ = index; });
    // activated is needed as well: once the text of entry 3 has been typed over, picked_ is -1
    // while the current index is still 3, so picking entry 3 again emits only activated, not
    // currentIndexChanged.
    connect(materialBox, &QComboBox::activated, this, [this](int index) { picked_ = index; });
    // Typing over the picked entry's text leaves no pick; a pick from the list
    // changes the text first and sets the index right after.
    connect(materialBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // With no pick there is no entry text to compare against, so picked_ simply stays -1.
        if (picked_ >= 0 && text != materialBox->itemText(picked_)) picked_ = -1;
    });

    MakeOutline(this, Twips(2610, 1460, 2820, 255));
    // The bar starts empty on a 0 to 100 range with no percentage text; the outline drawn just
    // before sits 30 units left of it and 20 above.
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setGeometry(Twips(2640, 1480, 2775, 195));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    MakeLabel(this, QStringLiteral("Label106"), QStringLiteral("Name"), 2640, 1920, Qt::black);
    nameBox = MakeTextBox(this, QStringLiteral("imyat"), Twips(2640, 2160, 2895, 285), QString());
    createButton = MakeButton(this, QStringLiteral("Command34"), QStringLiteral("CREATE C&UBE"),
                              Twips(120, 2640, 5415, 375), colours::kCreateButton);
    // The panel starts hidden; nothing here shows it.
    hide();
}

} // namespace velkar::ui
