/*
 * Builds the grid map window around a view, a colour legend and a status line of three wrapping
 * labels, and keeps that line in step with the view's signals. A file reaches the view with
 * footprints already given (setFile) or with the Cube section read from disk (showFile).
 * followEdit tries to patch only the record an edit touched and falls back to showFile. After each
 * of these, the legend takes the view's colour scale and describeFile resets the status texts.
 * pickedRecord_ ties the picked text to one cube, so that leaving that cube or the map clears it.
 */
#include "ui/gridmap/GridMapWindow.h"

#include <QAction>
#include <QGridLayout>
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
    // A window-wide shortcut, so that F fits the grid whichever child of this window has the
    // focus.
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
    cursorLabel_->setAccessibleName(tr("Under the pointer"));
    fileLabel_->setObjectName(QStringLiteral("GridMapFileInfo"));
    fileLabel_->setAccessibleName(tr("The grid shown"));
    fileLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pickedLabel_->setObjectName(QStringLiteral("GridMapPicked"));
    pickedLabel_->setAccessibleName(tr("The cube picked"));
    // Stays hidden until showPickedText gets non-empty text, so the empty second row takes no
    // height.
    pickedLabel_->hide();
    // Every text wraps rather than being cut: a narrow window gets taller lines.
    for (QLabel* label : {cursorLabel_, fileLabel_, pickedLabel_}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* texts = new QWidget(statusBar);
    texts->setObjectName(QStringLiteral("GridMapStatusTexts"));
    auto* lines = new QGridLayout(texts);
    lines->setContentsMargins(2, 2, 2, 2);
    lines->setVerticalSpacing(2);
    lines->addWidget(cursorLabel_, 0, 0);
    lines->addWidget(fileLabel_, 0, 1);
    // The picked text gets a row of its own across both columns, and the two columns above share
    // the width equally.
    lines->addWidget(pickedLabel_, 1, 0, 1, 2);
    lines->setColumnStretch(0, 1);
    lines->setColumnStretch(1, 1);
    statusBar->addWidget(texts, 1);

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

    connect(view_, &GridMapView::cursorTextChanged, this, [this](const QString& text) {
        cursorLabel_->setText(text);
        // The pointer left the map: what it picked is no longer under it.
        if (text.isEmpty()) showPickedText({});
    });
    connect(view_, &GridMapView::cursorMoved, this, [this](QPointF p) {
        // Once a cube's text is shown, each pointer move asks the view whether the pointer is
        // still over that cube; the first move off it clears the text.
        if (pickedRecord_ && !view_->overCube(*pickedRecord_, p)) showPickedText({});
    });
    connect(view_, &GridMapView::viewChanged, this, &GridMapWindow::describeView);
    connect(view_, &GridMapView::pointPicked, this, &GridMapWindow::pointPicked);
    // The receiver usually calls showPickedText, which resets pickedRecord_, so the record can
    // only be stored once the emit has returned.
    connect(view_, &GridMapView::cubePicked, this, [this](std::int32_t record) {
        emit cubePicked(record, view_->cubes().records()[static_cast<std::size_t>(record)]);
        // Kept after the signal, whose receiver shows the pick's text.
        if (!pickedLabel_->text().isEmpty()) pickedRecord_ = record;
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
    // A failed read leaves cubesRead_ false, so later edits take the full showFile path rather
    // than patching a cube set that was never loaded.
    cubesRead_ = problem.isEmpty();
    // On a read failure `cubes` is still empty here, so the grid is drawn without cubes.
    view_->setFileRecords(file, std::move(cubes));
    legend_->setScale(view_->colourScale());
    describeFile(file, problem);
}

void GridMapWindow::followEdit(const CollisionFile& file, const FileEdit& edit) {
    // Any of the three conditions failing means a full read of the Cube section.
    if (!cubesRead_ || !view_->hasFile() || !followCubes(file, edit)) return showFile(file);
    legend_->setScale(view_->colourScale());
    describeFile(file, {});
}

// Reads the one record `edit` touched into the view; false when only a full read will do.
bool GridMapWindow::followCubes(const CollisionFile& file, const FileEdit& edit) {
    // The view's record count is the reference for deciding whether a single-record patch still
    // lines up with the file.
    const std::int32_t shown = view_->cubes().recordCount();
    try {
        switch (edit.change) {
        // A descriptor change touches no cube record, so nothing needs reading; followEdit still
        // refreshes the legend and status line.
        case FileEdit::Change::DescriptorValue: return true;
        case FileEdit::Change::RecordRewritten: {
            if (edit.recordKind != layout::CollisionKind::Cube) return true;
            // The record index is the byte offset divided by the record size, so an offset of
            // three record sizes names record 3.
            const auto record = static_cast<std::int64_t>(edit.recordOffset / layout::kCubeRecordSize);
            // If the counts disagree or the record lies past those shown, the view is out of step
            // and only a full read will do.
            if (file.CubeCount != shown || record >= shown) return false;
            const auto r = static_cast<std::int32_t>(record);
            view_->replaceCube(r, ReadCubeRecords(file, r, 1).front());
            return true;
        }
        case FileEdit::Change::CubeAppended: {
            // Only a growth of exactly one counts: with 10 records shown and a CubeCount of 11,
            // record 10 is read and appended.
            if (file.CubeCount != static_cast<std::int64_t>(shown) + 1) return false;
            const CubeRecordBox added = ReadCubeRecords(file, shown, 1).front();
            view_->setCellCounts(file);
            view_->appendCube(added);
            return true;
        }
        }
    } catch (const FormatError&) {
    } catch (const FileError&) {}
    // Read errors fall through to here, so followEdit calls showFile, which reads the section
    // again and reports any problem.
    return false;
}

void GridMapWindow::showPickedText(const QString& text) {
    // Any new text drops the tie to a picked cube; the cubePicked handler restores it after the
    // emit.
    pickedRecord_.reset();
    pickedLabel_->setText(text);
    pickedLabel_->setVisible(!text.isEmpty());
}

void GridMapWindow::setHighlightedCell(std::optional<std::int32_t> cell) { view_->setHighlightedCell(cell); }

void GridMapWindow::fit() { view_->fit(); }

QString GridMapWindow::cursorText() const { return cursorLabel_->text(); }
QString GridMapWindow::fileText() const { return fileLabel_->text(); }
QString GridMapWindow::pickedText() const { return pickedLabel_->text(); }

// The problem is stored for describeView, and the old cursor and pick texts are cleared because
// they described the previous state.
void GridMapWindow::describeFile(const CollisionFile&, const QString& problem) {
    problem_ = problem;
    describeView();
    cursorLabel_->clear();
    showPickedText({});
}

void GridMapWindow::describeView() {
    // Before any file is shown, the file label keeps its text.
    if (!view_->hasFile()) return;
    const CollisionFile& grid = view_->shownGrid();
    const auto all = static_cast<qulonglong>(view_->cubeCount());
    const auto seen = static_cast<qulonglong>(view_->cubesInView());
    QString text =
        seen == all
            ? tr("%1 × %2 cells, %3 cubes drawn").arg(grid.CellCountX).arg(grid.CellCountZ).arg(all)
            : tr("%1 × %2 cells, %3 of %4 cubes drawn").arg(grid.CellCountX).arg(grid.CellCountZ).arg(seen).arg(all);
    // Without a grid rectangle, the cube counts are dropped and only the cell counts are named.
    if (!GridWorldRect(grid)) text = tr("%1 × %2 cells: no grid to draw").arg(grid.CellCountX).arg(grid.CellCountZ);
    // A read problem is appended after a dash, so the counts stay visible next to the reason the
    // cubes are missing.
    if (!problem_.isEmpty()) text += QStringLiteral("  —  ") + problem_;
    fileLabel_->setText(text);
}

} // namespace velkar::ui
