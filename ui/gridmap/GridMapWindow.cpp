#include "ui/gridmap/GridMapWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "model/FormatError.h"
#include "ui/gridmap/GridMapGeometry.h"
#include "ui/gridmap/GridMapLegend.h"
#include "ui/gridmap/GridMapView.h"

namespace velkar::ui {

GridMapWindow::GridMapWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new GridMapView(this)),
      legend_(new GridMapLegend(this)),
      cursorLabel_(new QLabel(this)),
      fileLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("GridMap"));
    setWindowTitle(tr("Grid map"));
    resize(820, 620);

    auto* toolBar = new QToolBar(this);
    auto* fitAction = toolBar->addAction(tr("Fit"));
    fitAction->setObjectName(QStringLiteral("GridMapFit"));
    fitAction->setShortcut(QKeySequence(Qt::Key_F));
    fitAction->setShortcutContext(Qt::WindowShortcut);
    fitAction->setToolTip(tr("Show the whole grid (F)"));
    connect(fitAction, &QAction::triggered, this, &GridMapWindow::fit);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(tr("Wheel: zoom   Drag: pan   Click: find at the point"), toolBar));

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(true);
    cursorLabel_->setObjectName(QStringLiteral("GridMapCursor"));
    fileLabel_->setObjectName(QStringLiteral("GridMapFileInfo"));
    statusBar->addWidget(cursorLabel_, 1);
    statusBar->addPermanentWidget(fileLabel_);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(view_, 1);
    middle->addWidget(legend_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addLayout(middle, 1);
    layout->addWidget(statusBar);

    connect(view_, &GridMapView::cursorTextChanged, cursorLabel_, &QLabel::setText);
    connect(view_, &GridMapView::pointPicked, this, &GridMapWindow::pointPicked);
    view_->setFocus();
}

void GridMapWindow::setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes) {
    view_->setFile(file, cubes);
    legend_->setScale(view_->colourScale());
    describeFile(file, {});
}

void GridMapWindow::showFile(const CollisionFile& file) {
    std::vector<CubeBoxXZ> cubes;
    QString problem;
    try {
        cubes = ReadCubeBoxes(file);
    } catch (const FormatError& e) {
        problem = tr("Cubes not shown: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (const FileError& e) {
        problem = tr("Cubes not shown: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    view_->setFile(file, cubes);
    legend_->setScale(view_->colourScale());
    describeFile(file, problem);
}

void GridMapWindow::setHighlightedCell(std::optional<std::int32_t> cell) {
    view_->setHighlightedCell(cell);
}

void GridMapWindow::fit() { view_->fit(); }

QString GridMapWindow::cursorText() const { return cursorLabel_->text(); }
QString GridMapWindow::fileText() const { return fileLabel_->text(); }

void GridMapWindow::describeFile(const CollisionFile& file, const QString& problem) {
    QString text = tr("%1 × %2 cells, %3 cubes drawn")
                       .arg(file.CellCountX)
                       .arg(file.CellCountZ)
                       .arg(static_cast<qulonglong>(view_->cubeCount()));
    if (!GridWorldRect(file))
        text = tr("%1 × %2 cells: no grid to draw").arg(file.CellCountX).arg(file.CellCountZ);
    if (!problem.isEmpty()) text += QStringLiteral("  —  ") + problem;
    fileLabel_->setText(text);
    cursorLabel_->clear();
}

} // namespace velkar::ui
