/*
 * Builds the main window's widgets, menus and keys, and switches among its panels. The constructor
 * calls buildRegions, buildMenus, buildKeys and setUpStartState in that order. The menus and keys
 * connect to panels and boxes that the regions created, and the start state disables menus built
 * just before it. A scroll area holds the client area; a status strip of fixed height and a hidden
 * reload bar sit below it in one column. Close images, buttons and menu actions all lead to
 * MainWindow slots. Showing a panel hides the ones that would cover it, and emptying the find
 * panel also makes the session forget its last search.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "insert/CellRecordSizeTable.h"
#include "ui/AboutPanel.h"
#include "ui/AccessibleNames.h"
#include "ui/CloseImage.h"
#include "ui/CodePageMenu.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/CubeEditPanel.h"
#include "ui/CubePanel.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/FullNameTips.h"
#include "ui/Language.h"
#include "ui/MaterialTable.h"
#include "ui/ObjectListModel.h"
#include "ui/RecentFiles.h"
#include "ui/ReloadBar.h"
#include "ui/StretchingArea.h"
#include "ui/Twips.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {

MainWindow::MainWindow(UserDialogs* dialogs, FileSystem* fs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), session_(fs ? *fs : SystemFileSystem()) {
    // With no dialogs given, the window makes a QtUserDialogs of its own and keeps it in
    // ownDialogs_, so dialogs_ is never null after this.
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<QtUserDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    setObjectName(QStringLiteral("Form1"));
    setFont(WindowFont());
    // Order matters: buildMenus and buildKeys connect to panels and line edits that buildRegions
    // creates, and setUpStartState disables the Create and Find menus that buildMenus adds.
    buildRegions();
    buildMenus();
    buildKeys();
    setUpStartState();
    NameControls(this, *findPanel_);
    setAcceptDrops(true);
    // The window has no tool bar or dock to offer in a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The watcher only gets its connection here; no path is added to it in this constructor.
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &MainWindow::openFileChangedOnDisk);
    resize(defaultSize());
}

QSize MainWindow::defaultSize() const {
    // The width is the client's own; the height adds the status area's default height and the menu
    // bar's hint, since both lie outside the scrolled client. The reload bar starts hidden and is
    // not counted.
    return client_->defaultSize() + QSize(0, statusArea_->defaultSize().height() + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildRegions() {
    // The status strip lies below every panel, the file information panel
    // too, so that nothing covers its two lines for the message and its path line.
    const int messageHeight = 2 * QFontMetrics(WindowFont(7.5, false)).lineSpacing();
    // The strip's height is derived from its parts: two lines of the 7.5-point message font, the
    // path line and a Px(60) margin. For example, a line spacing of 12 gives a messageHeight of
    // 24.
    const int pathHeight = Px(255);
    // The client's layout height ends where the strip would begin, so the strip sits directly
    // below the client area.
    const int stripTop = Px(6405);
    const int stripHeight = messageHeight + pathHeight + Px(60);
    // No parent yet: scroller_ takes the client as its widget further down. Its layout size is
    // Px(9375) wide by stripTop high.
    client_ = new StretchingArea(nullptr, QSize(Px(9375), stripTop));
    client_->setObjectName(QStringLiteral("client"));
    // Made before it joins the window: its labels are sized in the window's font.
    client_->setFont(font());
    SetBackground(client_, colours::kWindow);
    QWidget* client = client_;

    // Created in stacking order, lowest first.
    QWidget* objectListRegion = MakePanel(client, QStringLiteral("Frame1"), Twips(50, -50, 3015, 6015),
                                          colours::kWindow);
    objectList_ = new QListView(objectListRegion);
    objectList_->setObjectName(QStringLiteral("List1"));
    objectList_->setGeometry(Twips(120, 240, 2775, 5490));
    // Uniform item sizes let the view size rows from one item rather than measuring each name.
    objectList_->setUniformItemSizes(true);
    objectList_->setSelectionMode(QAbstractItemView::SingleSelection);
    objectList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    objectList_->setItemDelegate(new FullNameTips(objectList_));
    QPalette palette = objectList_->palette();
    palette.setColor(QPalette::Base, colours::kPanel);
    palette.setColor(QPalette::Text, colours::kText);
    objectList_->setPalette(palette);
    // The model is owned by the window rather than the view; it holds the names and, in
    // MainWindowCodePage.cpp, the code page they are decoded in.
    objectNames_ = new ObjectListModel(this);
    objectList_->setModel(objectNames_);

    // The strip stays in sight below the scrolled client area, whatever the window's size.
    statusArea_ = new StretchingArea(nullptr, QSize(Px(9375), stripHeight), Shrinking::Allowed);
    statusArea_->setObjectName(QStringLiteral("statusArea"));
    statusArea_->setFont(font());
    SetBackground(statusArea_, colours::kWindow);
    // Fixed vertically, so the column gives any extra height to the scroller, not to the strip.
    statusArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    statusStrip_ = MakePanel(statusArea_, QStringLiteral("Frame4"), QRect(Px(50), 0, Px(9310), stripHeight),
                             colours::kWindow);
    // The line about the last command, above the path; a long one wraps onto a second line.
    statusMessage_ = MakeLabel(statusStrip_, QStringLiteral("statusMessage"), {},
                               QRect(Px(105), 0, Px(9135), messageHeight), colours::kStatusMessage,
                               Qt::AlignLeft | Qt::AlignTop);
    // The same font that messageHeight was measured with, so two wrapped lines fit the label.
    statusMessage_->setFont(WindowFont(7.5, false));
    statusMessage_->setWordWrap(true);
    // The path line starts Px(15) below the message label's two lines.
    pathLabel_ = MakeLabel(statusStrip_, QStringLiteral("LabelP"), {},
                           QRect(Px(105), messageHeight + Px(15), Px(9135), pathHeight), colours::kText);
    // The label starts with the path line's whole geometry; placeCodePageLabel narrows it to the
    // line's right end once it has text. It is created after pathLabel_, so it lies above it.
    codePageLabel_ = MakeLabel(statusStrip_, QStringLiteral("codePageLabel"), {}, pathLabel_->geometry(),
                               colours::kText, Qt::AlignRight | Qt::AlignVCenter);
    // An opaque background, so a long path running under the code page text does not show through.
    SetBackground(codePageLabel_, colours::kWindow);

    // The find, cube and "Change Cube" panels are children of this work area. The About and file
    // information panels are children of the client itself and are created later, so they lie
    // above it.
    QWidget* workArea = MakePanel(client, QStringLiteral("Frame3"), Twips(3090, -50, 6255, 6015), colours::kWindow);
    findPanel_ = new FindPanel(workArea);
    cubePanel_ = new CubePanel(workArea);
    buildCubeEditPanel(workArea);
    aboutPanel_ = new AboutPanel(client);
    fileInfoPanel_ = new FileInfoPanel(client);

    // Grown, the object list takes the room, and the panels keep their places beside it.
    client_->place(objectListRegion, Stretch::Grow, Stretch::Grow);
    client_->place(objectList_, Stretch::Grow, Stretch::Grow);
    for (QWidget* beside : {workArea, static_cast<QWidget*>(aboutPanel_), static_cast<QWidget*>(fileInfoPanel_)})
        client_->place(beside, Stretch::Follow, Stretch::Stay);
    statusArea_->place(statusStrip_, Stretch::Grow, Stretch::Stay);
    statusArea_->place(statusMessage_, Stretch::Grow, Stretch::Stay);
    statusArea_->place(pathLabel_, Stretch::Grow, Stretch::Stay);
    // The code page label is not placed by the area; after each layout pass it is put back at the
    // right end of the path line, which may have grown.
    connect(statusArea_, &StretchingArea::laidOut, this, &MainWindow::placeCodePageLabel);

    // Smaller than the layout (a small screen at a large scale), the window scrolls.
    scroller_ = new QScrollArea;
    scroller_->setObjectName(QStringLiteral("clientScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    // The scroll area resizes client_ to its viewport, so the client's stretching rules apply as
    // the window grows.
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(client_);
    // The reload strip comes below the client area, so that no control moves when it appears.
    reloadBar_ = new ReloadBar(nullptr);
    // Hidden at start; the reload slot is the same one that File > Reload runs.
    reloadBar_->hide();
    connect(reloadBar_->reloadButton, &QPushButton::clicked, this, &MainWindow::reloadFile);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 gives all spare height to the scroller; the status area and reload bar keep their
    // own heights.
    column->addWidget(scroller_, 1);
    column->addWidget(statusArea_);
    column->addWidget(reloadBar_);
    setCentralWidget(central);

    connect(aboutPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeAboutPanel);
    connect(findPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeFindPanel);
    connect(cubePanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeCubePanel);
    connect(fileInfoPanel_->closeButton, &CloseImage::clicked, this, &MainWindow::closeFileInfoPanel);
    connect(findPanel_->findButton, &QPushButton::clicked, this, &MainWindow::findAtTypedPoint);
    connect(fileInfoPanel_->saveButton, &QPushButton::clicked, this, &MainWindow::saveSizeLimit);
    connect(cubePanel_->createButton, &QPushButton::clicked, this, &MainWindow::insertCube);
    for (const auto& kind : layout::kKinds) {
        const ResultListControls& controls = findPanel_->controls(kind.kind);
        // The kind is copied into each lambda, so every list's Delete and Undo buttons act on
        // their own kind of record.
        const layout::CollisionKind k = kind.kind;
        connect(controls.deleteButton, &QPushButton::clicked, this,
                [this, k] { applyClipAction(k, ClipAction::Delete); });
        connect(controls.undoButton, &QPushButton::clicked, this,
                [this, k] { applyClipAction(k, ClipAction::Restore); });
    }
}

void MainWindow::buildMenus() {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("opentree"));
    // The file filter lives in openFileFromDialog; this action only runs it, on the platform's
    // Open key.
    openAction_ = fileMenu_->addAction(QStringLiteral("&Open tree.klz"), this, &MainWindow::openFileFromDialog);
    openAction_->setObjectName(QStringLiteral("tree"));
    openAction_->setShortcut(QKeySequence::Open);
    recentMenu_ = fileMenu_->addMenu(tr("Open &Recent"));
    recentMenu_->setObjectName(QStringLiteral("recent"));
    // Refilled each time it opens, so it lists the files opened since the window was built; the
    // call at the end of buildMenus fills it once at start.
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    reloadAction_ = fileMenu_->addAction(tr("R&eload"), this, &MainWindow::reloadFile);
    reloadAction_->setObjectName(QStringLiteral("reload"));
    reloadAction_->setShortcut(QKeySequence(Qt::Key_F5));
    // Reload, File information and the code page menu all start disabled, since no file is open
    // yet.
    reloadAction_->setEnabled(false);
    fileInfoAction_ = fileMenu_->addAction(QStringLiteral("File &information"), this, &MainWindow::showFileInfoPanel);
    fileInfoAction_->setObjectName(QStringLiteral("fileinfo"));
    fileInfoAction_->setEnabled(false);
    codePageMenu_ = new CodePageMenu(this);
    // Until a file is open there is no file for a page to belong to.
    codePageMenu_->setEnabled(false);
    fileMenu_->addMenu(codePageMenu_);
    connect(codePageMenu_, &CodePageMenu::requestChanged, this, &MainWindow::applyCodePage);
    fileMenu_->addSeparator();
    languageMenu_ = fileMenu_->addMenu(tr("&Language"));
    languageMenu_->setObjectName(QStringLiteral("language"));
    fillLanguageMenu();
    fileMenu_->addSeparator();
    // Quit goes through QWidget::close, so closeEvent runs just as it does for any other way of
    // closing the window.
    quitAction_ = fileMenu_->addAction(tr("&Quit"), this, &QWidget::close);
    quitAction_->setObjectName(QStringLiteral("quit"));
    quitAction_->setShortcut(QKeySequence::Quit);
    fillRecentMenu();
    buildEditMenu();
    buildCubeEditCommands();

    findMenu_ = menuBar()->addMenu(QStringLiteral("F&ind"));
    findMenu_->setObjectName(QStringLiteral("f"));
    findAction_ = findMenu_->addAction(QStringLiteral("&Finding collisions"), this, &MainWindow::showFindPanel);
    findAction_->setObjectName(QStringLiteral("poiskk"));
    gridMapAction_ = findMenu_->addAction(QStringLiteral("&Grid map"), this, &MainWindow::showGridMap);
    gridMapAction_->setObjectName(QStringLiteral("gridmap"));
    blankedAction_ = findMenu_->addAction(QStringLiteral("&Blanked records"), this, &MainWindow::showBlankedRecords);
    blankedAction_->setObjectName(QStringLiteral("blankedrecords"));

    createMenu_ = menuBar()->addMenu(QStringLiteral("&Create"));
    createMenu_->setObjectName(QStringLiteral("newf"));
    cubeAction_ = createMenu_->addAction(QStringLiteral("&Simple cube"), this, &MainWindow::showCubePanel);
    cubeAction_->setObjectName(QStringLiteral("kubp"));

    // The top-level entry is itself the command.
    aboutAction_ = menuBar()->addAction(QStringLiteral("&About..."), this, &MainWindow::showAboutPanel);
    aboutAction_->setObjectName(QStringLiteral("avt"));
}

void MainWindow::buildKeys() {
    connect(findPanel_->pointX, &QLineEdit::returnPressed, this, &MainWindow::findAtTypedPoint);
    connect(findPanel_->pointZ, &QLineEdit::returnPressed, this, &MainWindow::findAtTypedPoint);
    connect(fileInfoPanel_->sizeLimitBox, &QLineEdit::returnPressed, this, &MainWindow::saveSizeLimit);
    // Escape closes the panel that lies on top, as its close image would.
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    escape->setObjectName(QStringLiteral("closeTopPanel"));
    // One press closes one panel. File information is tried first because it lies above the work
    // area; the work area's panels come last.
    connect(escape, &QShortcut::activated, this, [this] {
        if (fileInfoPanel_->isVisible()) closeFileInfoPanel();
        else if (aboutPanel_->isVisible()) closeAboutPanel();
        else if (cubeEditPanel_->isVisible()) closeCubeEditPanel();
        else if (cubePanel_->isVisible()) closeCubePanel();
        else if (findPanel_->isVisible()) closeFindPanel();
    });
}

void MainWindow::fillLanguageMenu() {
    // A QActionGroup is exclusive by default, so checking one language unchecks the other.
    auto* group = new QActionGroup(languageMenu_);
    const QString chosen = Language::chosen();
    const std::pair<QString, QString> languages[] = {{QString(), tr("Original (Russian labels)")},
                                                     {QStringLiteral("en"), tr("English")}};
    for (const auto& [code, name] : languages) {
        QAction* action = languageMenu_->addAction(name);
        // The original labels have an empty code, so their action is named "original" rather than
        // "language_".
        action->setObjectName(QStringLiteral("language_") + (code.isEmpty() ? QStringLiteral("original") : code));
        action->setCheckable(true);
        // If the stored choice matches neither code, no entry is checked.
        action->setChecked(code == chosen);
        group->addAction(action);
        // The code is copied into the lambda, because the structured binding refers to the array,
        // which ends with this function.
        connect(action, &QAction::triggered, this, [this, code = code] {
            Language::choose(code);
            // Only the stored choice changes; labels already built keep their text for this run.
            say(tr("The language changes when Velkar is started again."));
        });
    }
}

void MainWindow::setUpStartState() {
    // Create and Find stay disabled until a file is open; About is a plain action and stays
    // enabled.
    createMenu_->menuAction()->setEnabled(false);
    findMenu_->menuAction()->setEnabled(false);
    aboutPanel_->programmingCredit->setText(QStringLiteral("Programming: Velkar developers"));
    aboutPanel_->decodingCredit->setText(QStringLiteral("tree.klz decoding: Velkar developers"));
    aboutPanel_->dateLine->setText(QStringLiteral("September, 2006 y."));
    setWindowTitle(kCaption);
    BuildCellRecordSizeTable();
    cubePanel_->materialBox->addItems(SurfaceMaterialEntries());
    // Index -1 leaves no material selected, so the cube panel starts with none picked.
    cubePanel_->materialBox->setCurrentIndex(-1);
}

void MainWindow::showFindPanel() {
    showFindPanelWithoutReset();
    // Reset after showing; findAtPoint uses showFindPanelWithoutReset so that its typed point and
    // results are kept.
    resetFindPanel();
}

void MainWindow::showFindPanelWithoutReset() {
    findPanel_->show();
    // Only the panels that lie above the work area are hidden; the cube panels stay as they are.
    fileInfoPanel_->hide();
    aboutPanel_->hide();
    findPanel_->pointX->setFocus();
}

void MainWindow::showCubePanel() {
    cubePanel_->show();
    // The "Change Cube" panel lies in the same place.
    cubeEditPanel_->hide();
    // File information lies above the work area: left open, it would hide the panel the user asked for.
    fileInfoPanel_->hide();
    // The boxes go back to "0" and the name is cleared each time, but the material box keeps its
    // selection.
    cubePanel_->centreX->setFocus();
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
    // Reset here too, so the find panel shows empty when it is next opened.
    resetFindPanel();
}

void MainWindow::showFileInfoPanel() {
    fileInfoPanel_->show();
    // raise puts it above any sibling raised since it was created.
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

void MainWindow::resetFindPanel(bool keepPoint) {
    // Every kind's result list is emptied, whatever keepPoint says; only the typed point depends
    // on it.
    for (const auto& kind : layout::kKinds) findPanel_->controls(kind.kind).list->clear();
    if (!keepPoint) {
        findPanel_->pointX->setText(QStringLiteral("0"));
        findPanel_->pointZ->setText(QStringLiteral("0"));
    }
    // With the lists empty no entry reaches the last results any more.
    session_.resetSearch();
}

} // namespace velkar::ui
