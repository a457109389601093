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
    BuildRegions();
    BuildMenus();
    Form_Load();
    // The layout is fixed: the client area keeps its size under the menu bar.
    setFixedSize(sizeHint());
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildRegions() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Px(9375), Px(6420));
    SetBackground(client, colours::kWindow);
    setCentralWidget(client);

    // Created in stacking order, lowest first.
    QWidget* frame1 = MakePanel(client, QStringLiteral("Frame1"), Twips(50, -50, 3015, 6015), colours::kWindow);
    List1_ = new QListView(frame1);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(Twips(120, 240, 2775, 5490));
    List1_->setUniformItemSizes(true);
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    List1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = List1_->palette();
    palette.setColor(QPalette::Base, colours::kPanel);
    palette.setColor(QPalette::Text, colours::kText);
    List1_->setPalette(palette);
    names_ = new ObjectListModel(this);
    List1_->setModel(names_);

    QWidget* frame4 = MakePanel(client, QStringLiteral("Frame4"), Twips(50, 5900, 9310, 495), colours::kWindow);
    LabelP_ = MakeLabel(frame4, QStringLiteral("LabelP"), {}, Twips(105, 195, 9135, 255), colours::kText);

    QWidget* frame3 = MakePanel(client, QStringLiteral("Frame3"), Twips(3090, -50, 6255, 6015), colours::kWindow);
    Frame6_ = new FindPanel(frame3);
    frkub_ = new CubePanel(frame3);
    pro_ = new AboutPanel(client);
    Frame01_ = new FileInfoPanel(client);

    connect(pro_->Image3, &CloseImage::clicked, this, &MainWindow::Image3_Click);
    connect(Frame6_->Image4, &CloseImage::clicked, this, &MainWindow::Image4_Click);
    connect(frkub_->Image6, &CloseImage::clicked, this, &MainWindow::Image6_Click);
    connect(Frame01_->Image2, &CloseImage::clicked, this, &MainWindow::Image2_Click);
    connect(Frame6_->Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(Frame01_->Command24, &QPushButton::clicked, this, &MainWindow::Command24_Click);
    connect(frkub_->Command34, &QPushButton::clicked, this, &MainWindow::Command34_Click);
    for (const auto& kind : layout::kKinds) {
        const ResultListControls& controls = Frame6_->controls(kind.kind);
        const layout::CollisionKind k = kind.kind;
        connect(controls.remove, &QPushButton::clicked, this, [this, k] { ClipButton_Click(k, ClipAction::Delete); });
        connect(controls.undo, &QPushButton::clicked, this, [this, k] { ClipButton_Click(k, ClipAction::Restore); });
    }
}

void MainWindow::BuildMenus() {
    opentree_ = menuBar()->addMenu(QStringLiteral("File"));
    opentree_->setObjectName(QStringLiteral("opentree"));
    tree_ = opentree_->addAction(QStringLiteral("Open tree.klz"), this, &MainWindow::tree_Click);
    tree_->setObjectName(QStringLiteral("tree"));
    fileInfo_ = opentree_->addAction(QStringLiteral("File information"), this, &MainWindow::ShowFileInfoPanel);
    fileInfo_->setObjectName(QStringLiteral("fileinfo"));
    fileInfo_->setEnabled(false);

    f_ = menuBar()->addMenu(QStringLiteral("Find"));
    f_->setObjectName(QStringLiteral("f"));
    poiskk_ = f_->addAction(QStringLiteral("Finding collisions"), this, &MainWindow::poiskk_Click);
    poiskk_->setObjectName(QStringLiteral("poiskk"));
    gridMapAction_ = f_->addAction(QStringLiteral("Grid map"), this, &MainWindow::gridMap_Click);
    gridMapAction_->setObjectName(QStringLiteral("gridmap"));

    newf_ = menuBar()->addMenu(QStringLiteral("Create"));
    newf_->setObjectName(QStringLiteral("newf"));
    kubp_ = newf_->addAction(QStringLiteral("Simple cube"), this, &MainWindow::kubp_Click);
    kubp_->setObjectName(QStringLiteral("kubp"));

    // The top-level entry is itself the command.
    avt_ = menuBar()->addAction(QStringLiteral("About..."), this, &MainWindow::avt_Click);
    avt_->setObjectName(QStringLiteral("avt"));
}

void MainWindow::Form_Load() {
    newf_->menuAction()->setEnabled(false);
    f_->menuAction()->setEnabled(false);
    pro_->Label70->setText(QStringLiteral("Programming: Velkar developers"));
    pro_->Label71->setText(QStringLiteral("tree.klz decoding: Velkar developers"));
    pro_->Label72->setText(QStringLiteral("September, 2006 y."));
    setWindowTitle(QStringLiteral("Velkar - lite 1.0 - english version"));
    BuildCellRecordSizeTable();
    frkub_->svoystvo->addItems(SurfaceMaterialNames());
    frkub_->svoystvo->setCurrentIndex(-1);
}

std::optional<std::int32_t> MainWindow::lastSearchCell() const {
    if (!searched_) return std::nullopt;
    return search_.Cell;
}

void MainWindow::poiskk_Click() {
    ShowFindPanelWithoutReset();
    ResetFindPanel();
}

void MainWindow::ShowFindPanelWithoutReset() {
    Frame6_->show();
    Frame01_->hide();
    pro_->hide();
}

void MainWindow::kubp_Click() {
    frkub_->show();
    for (QLineEdit* box : {frkub_->kub_x, frkub_->kub_y, frkub_->kub_z, frkub_->kub_l, frkub_->kub_b, frkub_->kub_h})
        box->setText(QStringLiteral("0"));
    frkub_->imyat->clear();
}

void MainWindow::avt_Click() {
    pro_->show();
    Frame01_->hide();
    Frame6_->hide();
    ResetFindPanel();
}

void MainWindow::ShowFileInfoPanel() {
    Frame01_->show();
    Frame01_->raise();
    pro_->hide();
    Frame6_->hide();
    ResetFindPanel();
}

void MainWindow::Image2_Click() { Frame01_->hide(); }

void MainWindow::Image3_Click() { pro_->hide(); }

void MainWindow::Image4_Click() {
    Frame6_->hide();
    ResetFindPanel();
}

void MainWindow::Image6_Click() { frkub_->hide(); }

void MainWindow::ResetFindPanel() {
    for (const layout::CollisionKind kind : {layout::CollisionKind::Mesh4ds, layout::CollisionKind::RotationalCube,
                                             layout::CollisionKind::Cube, layout::CollisionKind::Sphere,
                                             layout::CollisionKind::Plane, layout::CollisionKind::Cylinder})
        Frame6_->controls(kind).list->clear();
    Frame6_->xxxx->setText(QStringLiteral("0"));
    Frame6_->zzzz->setText(QStringLiteral("0"));
    // With the lists empty no entry reaches the last results any more.
    search_ = SearchResult{};
    searched_ = false;
}

} // namespace velkar::ui
