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
                                    colours::kTitleBar, QStringLiteral("Image6"), 5280, 50,
                                    QStringLiteral("Close")});
    Image6 = bar->closeImage();

    MakeLabel(this, QStringLiteral("Label94"), QStringLiteral("X"), 480, 480, Qt::black);
    kub_x = NumberBox(this, "kub_x", 120, 720);
    MakeLabel(this, QStringLiteral("Label101"), QStringLiteral("Y"), 480, 1200, Qt::black);
    kub_y = NumberBox(this, "kub_y", 120, 1440);
    MakeLabel(this, QStringLiteral("Label102"), QStringLiteral("Z"), 480, 1920, Qt::black);
    kub_z = NumberBox(this, "kub_z", 120, 2160);
    MakeLabel(this, QStringLiteral("Label104"), QStringLiteral("Length"), 1440, 480, Qt::black);
    kub_l = NumberBox(this, "kub_l", 1320, 720);
    MakeLabel(this, QStringLiteral("Label103"), QStringLiteral("Height"), 1440, 1200, Qt::black)
        ->setAlignment(Qt::AlignHCenter);
    kub_h = NumberBox(this, "kub_h", 1320, 1440);
    MakeLabel(this, QStringLiteral("Label105"), QStringLiteral("Width"), 1440, 1920, Qt::black);
    kub_b = NumberBox(this, "kub_b", 1320, 2160);

    MakeLabel(this, QStringLiteral("Label107"), QStringLiteral("Property "), 2640, 480, Qt::black);
    svoystvo = new QComboBox(this);
    svoystvo->setObjectName(QStringLiteral("svoystvo"));
    svoystvo->setGeometry(Twips(2640, 720, 2895, 315));
    svoystvo->setFont(WindowFont(8.25, false));
    svoystvo->setEditable(true);
    // Typed text never becomes an entry of the list.
    svoystvo->setInsertPolicy(QComboBox::NoInsert);
    svoystvo->setMaxVisibleItems(16);
    connect(svoystvo, &QComboBox::currentIndexChanged, this, [this](int index) { picked_ = index; });
    connect(svoystvo, &QComboBox::activated, this, [this](int index) { picked_ = index; });
    // Typing over the picked entry's text leaves no pick; a pick from the list
    // changes the text first and sets the index right after.
    connect(svoystvo, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (picked_ >= 0 && text != svoystvo->itemText(picked_)) picked_ = -1;
    });

    MakeOutline(this, Twips(2610, 1460, 2820, 255));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(Twips(2640, 1480, 2775, 195));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    MakeLabel(this, QStringLiteral("Label106"), QStringLiteral("Name"), 2640, 1920, Qt::black);
    imyat = MakeTextBox(this, QStringLiteral("imyat"), Twips(2640, 2160, 2895, 285), QString());
    Command34 = MakeButton(this, QStringLiteral("Command34"), QStringLiteral("CREATE CUBE"),
                           Twips(120, 2640, 5415, 375), colours::kCreateButton);
    hide();
}

} // namespace velkar::ui
