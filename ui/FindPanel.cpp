/*
 * Lays out the hidden find panel: one result list per collision kind with its caption, a delete
 * and an undo button, then the X and Z point boxes and the Find button. The kListPlaces table
 * holds each kind's positions and object names; the constructor walks it once and keeps each
 * kind's widgets in lists_ under that kind's index, and ResultListCaption reads the same table.
 */
#include "ui/FindPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/CloseImage.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"

namespace velkar::ui {
namespace {

using layout::CollisionKind;

// Where one kind's result list, its caption and its two buttons stand, and
// their object names.
struct ListPlace {
    CollisionKind kind;
    const char* listName;
    int listLeft, listTop;
    const char* captionName;
    int captionLeft, captionTop;
    const char* captionText;
    bool centred;
    const char* deleteName;
    int deleteLeft, deleteTop;
    const char* undoName;
    int undoLeft, undoTop;
};

// The kinds stand in three rows of two: the left column at 240, the right at 3360, the rows at
// 840, 2160 and 3600.
constexpr std::array<ListPlace, layout::kKindCount> kListPlaces{{
    {CollisionKind::Mesh4ds, "kkx", 240, 840, "Label88", 360, 600, "4ds collisions", false, "Command10", 2160, 960,
     "Command31", 2160, 1440},
    {CollisionKind::RotationalCube, "kk80", 3360, 840, "Label89", 3600, 600, "Rotational cube ", false, "Command26",
     5280, 960, "Command30", 5280, 1440},
    {CollisionKind::Cube, "kk81", 240, 2160, "Label97", 840, 1920, "Cube", false, "Command11", 2160, 2280, "Command32",
     2160, 2760},
    {CollisionKind::Sphere, "kk82", 3360, 2160, "Label98", 3960, 1920, "Sphere ", false, "Command27", 5280, 2280,
     "Command29", 5280, 2760},
    {CollisionKind::Plane, "kk83", 240, 3600, "Label99", 600, 3360, "Plane", true, "Command25", 2160, 3720, "Command33",
     2160, 4200},
    {CollisionKind::Cylinder, "kk84", 3360, 3600, "Label100", 3960, 3360, "Cylinder ", false, "Command28", 5280, 3720,
     "Command2", 5280, 4200},
}};

// Every list has the same size and every button is a 375 square; a list at 240 ends at 240 + 1815
// = 2055, so its buttons at 2160 stand just to its right, each undo button 480 below its delete
// button.
constexpr int kListWidth = 1815, kListHeight = 1035, kButtonSize = 375;

} // namespace

QString ResultListCaption(layout::CollisionKind kind) {
    // Some captions carry a trailing blank, which trimmed drops; a kind with no row gives an empty
    // caption.
    for (const ListPlace& place : kListPlaces)
        if (place.kind == kind) return QString::fromLatin1(place.captionText).trimmed();
    return {};
}

FindPanel::FindPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame6"));
    setGeometry(Twips(120, 200, 6000, 5715));
    SetBackground(this, colours::kPanel);
    auto* bar = new TitleBar(this, {QStringLiteral("Label90"), QStringLiteral("Finding collisions"), 120, 30, 9.75,
                                    colours::kTitleBar, QStringLiteral("Image4"), 5640, 75, QStringLiteral("Close")});
    closeButton = bar->closeImage();

    MakeOutline(this, Twips(120, 480, 5775, 4335));
    for (const ListPlace& place : kListPlaces) {
        const QString captionText = QString::fromUtf8(place.captionText);
        QLabel* caption = MakeLabel(this, QString::fromLatin1(place.captionName), captionText, place.captionLeft,
                                    place.captionTop, colours::kResultCaption);
        // Only the Plane caption is centred.
        if (place.centred) caption->setAlignment(Qt::AlignHCenter);

        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(place.listName));
        list->setGeometry(Twips(place.listLeft, place.listTop, kListWidth, kListHeight));
        // At most one entry of a list can be selected at a time.
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, colours::kResultList);
        list->setPalette(palette);

        // lists_ is indexed by kind, not by table position, so the table's order does not matter;
        // a kind missing from it keeps the null pointers of lists_{}.
        ResultListControls& controls = lists_[layout::Index(place.kind)];
        controls.list = list;
        controls.deleteButton = MakeButton(this, QString::fromLatin1(place.deleteName), QStringLiteral("0!"),
                                           Twips(place.deleteLeft, place.deleteTop, kButtonSize, kButtonSize),
                                           colours::kDeleteButton, QStringLiteral("Delete collision"));
        controls.undoButton = MakeButton(this, QString::fromLatin1(place.undoName), QStringLiteral("<<"),
                                         Twips(place.undoLeft, place.undoTop, kButtonSize, kButtonSize),
                                         colours::kUndoButton, QStringLiteral("Undo delete"));
    }

    // A second outline frames the point row, from 4920 down to 5535, around the boxes at 5040.
    MakeOutline(this, Twips(120, 4920, 5775, 615));
    MakeLabel(this, QStringLiteral("Label95"), QStringLiteral("X"), 360, 5070, Qt::black);
    pointX = MakeTextBox(this, QStringLiteral("xxxx"), Twips(600, 5040, 1095, 300), QStringLiteral("0"));
    MakeLabel(this, QStringLiteral("Label96"), QStringLiteral("Z"), 2040, 5070, Qt::black);
    pointZ = MakeTextBox(this, QStringLiteral("zzzz"), Twips(2280, 5040, 1095, 300), QStringLiteral("0"));
    findButton = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("Fi&nd"), Twips(3600, 5040, 2175, 375),
                            colours::kFindButton);
    // The Find button alone uses the larger 9.75 point font.
    findButton->setFont(WindowFont(9.75));
    // The panel starts hidden.
    hide();
}

} // namespace velkar::ui
