#include "ui/gridmap/GridMapWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "model/FormatError.h"
#include "ui/WindowRole.h"
#include "ui/gridmap/GridMapGeometry.h"
#include "ui/gridmap/GridMapLegend.h"
#include "ui/gridmap/GridMapView.h"

namespace velkar::ui {

GridMapWindow::GridMapWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new GridMapView(this)),
      legend_(new GridMapLegend(this)),
      cursorLabel_(new QLabel(this)),
      fileLabel_(new QLabel(this)),
      pickedLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("GridMap"));
    SpeakAsWindow(*this);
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
    toolBar->addWidget(
        new QLabel(tr("Wheel: zoom   Drag: pan   Click: find at the point, or pick a cube by its outline"), toolBar));

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("GridMapStatus"));
    statusBar->setAccessibleName(tr("Grid map status"));
    statusBar->setSizeGripEnabled(true);
    view_->setAccessibleName(tr("Grid map of the cells"));
    cursorLabel_->setObjectName(QStringLiteral("GridMapCursor"));
    fileLabel_->setObjectName(QStringLiteral("GridMapFileInfo"));
    pickedLabel_->setObjectName(QStringLiteral("GridMapPicked"));
    // A long pick is cut rather than widening the window; the tooltip holds it whole.
    pickedLabel_->setSizePolicy(QSizePolicy::Ignored, pickedLabel_->sizePolicy().verticalPolicy());
    pickedLabel_->hide();
    statusBar->addWidget(cursorLabel_);
    statusBar->addWidget(pickedLabel_, 1);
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
    connect(view_, &GridMapView::cubePicked, this, [this](std::int32_t record) {
        emit cubePicked(record, view_->cubes().records()[static_cast<std::size_t>(record)]);
    });
    view_->setFocus();
}

void GridMapWindow::setFile(const CollisionFile& file, const std::vector<CubeBoxXZ>& cubes) {
    view_->setFile(file, cubes);
    legend_->setScale(view_->colourScale());
    describeFile(file, {});
}

void GridMapWindow::showFile(const CollisionFile& file) {
    std::vector<CubeRecordBox> cubes;
    QString problem;
    try {
        cubes = ReadCubeSection(file);
    } catch (const FormatError& e) {
        problem = tr("Cubes not shown: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (const FileError& e) {
        problem = tr("Cubes not shown: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    cubesRead_ = problem.isEmpty();
    view_->setFileRecords(file, std::move(cubes));
    legend_->setScale(view_->colourScale());
    describeFile(file, problem);
}

void GridMapWindow::followEdit(const CollisionFile& file, const FileEdit& edit) {
    if (!cubesRead_ || !view_->hasFile() || !followCubes(file, edit)) return showFile(file);
    legend_->setScale(view_->colourScale());
    describeFile(file, {});
}

// Reads the one record `edit` touched into the view; false when only a full read will do.
bool GridMapWindow::followCubes(const CollisionFile& file, const FileEdit& edit) {
    const std::int32_t shown = view_->cubes().recordCount();
    try {
        switch (edit.change) {
        case FileEdit::Change::DescriptorValue: return true;
        case FileEdit::Change::RecordRewritten: {
            if (edit.recordKind != layout::CollisionKind::Cube) return true;
            const auto record = static_cast<std::int64_t>(edit.recordOffset / layout::kCubeRecordSize);
            if (file.CubeCount != shown || record >= shown) return false;
            const auto r = static_cast<std::int32_t>(record);
            view_->replaceCube(r, ReadCubeRecords(file, r, 1).front());
            return true;
        }
        case FileEdit::Change::CubeAppended: {
            if (file.CubeCount != static_cast<std::int64_t>(shown) + 1) return false;
            const CubeRecordBox added = ReadCubeRecords(file, shown, 1).front();
            view_->setCellCounts(file);
            view_->appendCube(added);
            return true;
        }
        }
    } catch (const FormatError&) {
    } catch (const FileError&) {}
    return false;
}

void GridMapWindow::showPickedText(const QString& text) {
    pickedLabel_->setText(text);
    pickedLabel_->setToolTip(text);
    pickedLabel_->setVisible(!text.isEmpty());
}

void GridMapWindow::setHighlightedCell(std::optional<std::int32_t> cell) { view_->setHighlightedCell(cell); }

void GridMapWindow::fit() { view_->fit(); }

QString GridMapWindow::cursorText() const { return cursorLabel_->text(); }
QString GridMapWindow::fileText() const { return fileLabel_->text(); }
QString GridMapWindow::pickedText() const { return pickedLabel_->text(); }

void GridMapWindow::describeFile(const CollisionFile& file, const QString& problem) {
    QString text = tr("%1 × %2 cells, %3 cubes drawn")
                       .arg(file.CellCountX)
                       .arg(file.CellCountZ)
                       .arg(static_cast<qulonglong>(view_->cubeCount()));
    if (!GridWorldRect(file)) text = tr("%1 × %2 cells: no grid to draw").arg(file.CellCountX).arg(file.CellCountZ);
    if (!problem.isEmpty()) text += QStringLiteral("  —  ") + problem;
    fileLabel_->setText(text);
    cursorLabel_->clear();
    showPickedText({});
}

} // namespace velkar::ui
