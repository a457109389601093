#include "ui/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "insert/CellRecordSizeTable.h"
#include "ui/AboutPanel.h"
#include "ui/CloseImage.h"
#include "ui/CodePageMenu.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/CubePanel.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/MaterialTable.h"
#include "ui/ObjectListModel.h"
#include "ui/Twips.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {

MainWindow::MainWindow(UserDialogs* dialogs, FileSystem* fs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), fs_(fs ? fs : &SystemFileSystem()) {
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<QtUserDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    setObjectName(QStringLiteral("Form1"));
    setFont(WindowFont());
    buildRegions();
    buildMenus();
    setUpStartState();
    // The layout is fixed: the client area keeps its size under the menu bar.
    setFixedSize(sizeHint());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildRegions() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Px(9375), Px(6420));
    SetBackground(client, colours::kWindow);
    setCentralWidget(client);

    // Created in stacking order, lowest first.
    QWidget* objectListRegion =
        MakePanel(client, QStringLiteral("Frame1"), Twips(50, -50, 3015, 6015), colours::kWindow);
    objectList_ = new QListView(objectListRegion);
    objectList_->setObjectName(QStringLiteral("List1"));
    objectList_->setGeometry(Twips(120, 240, 2775, 5490));
    objectList_->setUniformItemSizes(true);
    objectList_->setSelectionMode(QAbstractItemView::SingleSelection);
    objectList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = objectList_->palette();
    palette.setColor(QPalette::Base, colours::kPanel);
    palette.setColor(QPalette::Text, colours::kText);
    objectList_->setPalette(palette);
    objectNames_ = new ObjectListModel(this);
    objectList_->setModel(objectNames_);

    QWidget* statusStrip = MakePanel(client, QStringLiteral("Frame4"), Twips(50, 5900, 9310, 495), colours::kWindow);
    pathLabel_ = MakeLabel(statusStrip, QStringLiteral("LabelP"), {}, Twips(105, 195, 9135, 255), colours::kText);
    codePageLabel_ = MakeLabel(statusStrip, QStringLiteral("codePageLabel"), {}, Twips(105, 195, 9135, 255),
                               colours::kText, Qt::AlignRight | Qt::AlignVCenter);
    SetBackground(codePageLabel_, colours::kWindow);

    QWidget* workArea = MakePanel(client, QStringLiteral("Frame3"), Twips(3090, -50, 6255, 6015), colours::kWindow);
    findPanel_ = new FindPanel(workArea);
    cubePanel_ = new CubePanel(workArea);
    aboutPanel_ = new AboutPanel(client);
    fileInfoPanel_ = new FileInfoPanel(client);

    connect(aboutPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeAboutPanel);
    connect(findPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeFindPanel);
    connect(cubePanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeCubePanel);
    connect(fileInfoPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeFileInfoPanel);
    connect(findPanel_->findButton, &QPushButton::clicked, this, &MainWindow::findAtTypedPoint);
    connect(fileInfoPanel_->saveButton, &QPushButton::clicked, this, &MainWindow::saveSizeLimit);
    connect(cubePanel_->createButton, &QPushButton::clicked, this, &MainWindow::insertCube);
    for (const auto& kind : layout::kKinds) {
        const ResultListControls& controls = findPanel_->controls(kind.kind);
        const layout::CollisionKind k = kind.kind;
        connect(controls.deleteButton, &QPushButton::clicked, this,
                [this, k] { applyClipAction(k, ClipAction::Delete); });
        connect(controls.undoButton, &QPushButton::clicked, this,
                [this, k] { applyClipAction(k, ClipAction::Restore); });
    }
}

void MainWindow::buildMenus() {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("File"));
    fileMenu_->setObjectName(QStringLiteral("opentree"));
    openAction_ = fileMenu_->addAction(QStringLiteral("Open tree.klz"), this, &MainWindow::openFileFromDialog);
    openAction_->setObjectName(QStringLiteral("tree"));
    fileInfoAction_ = fileMenu_->addAction(QStringLiteral("File information"), this, &MainWindow::showFileInfoPanel);
    fileInfoAction_->setObjectName(QStringLiteral("fileinfo"));
    fileInfoAction_->setEnabled(false);
    codePageMenu_ = new CodePageMenu(this);
    fileMenu_->addMenu(codePageMenu_);
    connect(codePageMenu_, &CodePageMenu::requestChanged, this, &MainWindow::applyCodePage);

    findMenu_ = menuBar()->addMenu(QStringLiteral("Find"));
    findMenu_->setObjectName(QStringLiteral("f"));
    findAction_ = findMenu_->addAction(QStringLiteral("Finding collisions"), this, &MainWindow::showFindPanel);
    findAction_->setObjectName(QStringLiteral("poiskk"));
    gridMapAction_ = findMenu_->addAction(QStringLiteral("Grid map"), this, &MainWindow::showGridMap);
    gridMapAction_->setObjectName(QStringLiteral("gridmap"));
    blankedAction_ = findMenu_->addAction(QStringLiteral("Blanked records"), this, &MainWindow::showBlankedRecords);
    blankedAction_->setObjectName(QStringLiteral("blankedrecords"));

    createMenu_ = menuBar()->addMenu(QStringLiteral("Create"));
    createMenu_->setObjectName(QStringLiteral("newf"));
    cubeAction_ = createMenu_->addAction(QStringLiteral("Simple cube"), this, &MainWindow::showCubePanel);
    cubeAction_->setObjectName(QStringLiteral("kubp"));

    // The top-level entry is itself the command.
    aboutAction_ = menuBar()->addAction(QStringLiteral("About..."), this, &MainWindow::showAboutPanel);
    aboutAction_->setObjectName(QStringLiteral("avt"));
}

void MainWindow::setUpStartState() {
    createMenu_->menuAction()->setEnabled(false);
    findMenu_->menuAction()->setEnabled(false);
    aboutPanel_->programmingCredit->setText(QStringLiteral("Programming: Velkar developers"));
    aboutPanel_->decodingCredit->setText(QStringLiteral("tree.klz decoding: Velkar developers"));
    aboutPanel_->dateLine->setText(QStringLiteral("September, 2006 y."));
    setWindowTitle(QStringLiteral("Velkar - lite 1.0 - english version"));
    BuildCellRecordSizeTable();
    cubePanel_->materialBox->addItems(SurfaceMaterialNames());
    cubePanel_->materialBox->setCurrentIndex(-1);
}

std::optional<std::int32_t> MainWindow::lastSearchCell() const {
    if (!searched_) return std::nullopt;
    return search_.Cell;
}

void MainWindow::showFindPanel() {
    showFindPanelWithoutReset();
    resetFindPanel();
}

void MainWindow::showFindPanelWithoutReset() {
    findPanel_->show();
    fileInfoPanel_->hide();
    aboutPanel_->hide();
}

void MainWindow::showCubePanel() {
    cubePanel_->show();
    const CubePanel& panel = *cubePanel_;
    for (QLineEdit* box :
         {panel.centreX, panel.centreY, panel.centreZ, panel.lengthBox, panel.widthBox, panel.heightBox})
        box->setText(QStringLiteral("0"));
    cubePanel_->nameBox->clear();
}

void MainWindow::showAboutPanel() {
    aboutPanel_->show();
    fileInfoPanel_->hide();
    findPanel_->hide();
    resetFindPanel();
}

void MainWindow::showFileInfoPanel() {
    fileInfoPanel_->show();
    fileInfoPanel_->raise();
    aboutPanel_->hide();
    findPanel_->hide();
    resetFindPanel();
}

void MainWindow::closeFileInfoPanel() { fileInfoPanel_->hide(); }

void MainWindow::closeAboutPanel() { aboutPanel_->hide(); }

void MainWindow::closeFindPanel() {
    findPanel_->hide();
    resetFindPanel();
}

void MainWindow::closeCubePanel() { cubePanel_->hide(); }

void MainWindow::resetFindPanel() {
    for (const layout::CollisionKind kind : {layout::CollisionKind::Mesh4ds, layout::CollisionKind::RotationalCube,
                                             layout::CollisionKind::Cube, layout::CollisionKind::Sphere,
                                             layout::CollisionKind::Plane, layout::CollisionKind::Cylinder})
        findPanel_->controls(kind).list->clear();
    findPanel_->pointX->setText(QStringLiteral("0"));
    findPanel_->pointZ->setText(QStringLiteral("0"));
    // With the lists empty no entry reaches the last results any more.
    search_ = SearchResult{};
    searched_ = false;
}

} // namespace velkar::ui
