// "CREATE CUBE": reads the cube panel, checks every input, and inserts the
// cube into the open file.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include <QLineEdit>
#include <QProgressBar>
#include <QThreadPool>

#include "model/FormatError.h"
#include "search/CellLocator.h"
#include "text/CodePage.h"
#include "text/NumberText.h"
#include "text/TextError.h"
#include "ui/CubePanel.h"
#include "ui/DecimalText.h"
#include "ui/DrawnProgress.h"
#include "ui/FileInfoPanel.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

// The title of every message that the insertion shows.
const QString kCubeTitle = QStringLiteral("CREATE CUBE");
// Each box is checked against this length before parsing; a box of 255 characters is refused.
constexpr qsizetype kMaxNumberLength = 254;

// Ties a box to the caption used in messages and to the CubeInput field that its parsed value goes
// into.
struct NumberBox {
    QLineEdit* box;
    const char* caption;
    double* value;
};

} // namespace

// Asks only when needed. If the NoCells footprint already meets a cell, nothing is asked.
// Otherwise the ClipToGrid footprint decides whether clipping is offered.
std::optional<OutsideGrid> MainWindow::askOutsideGrid(const CubeInput& input, const QString& name) {
    const CollisionFile& file = *session_.file();
    try {
        if (!CubeFootprint(file, input, OutsideGrid::NoCells).empty()) return OutsideGrid::NoCells;
        const bool canClip = !CubeFootprint(file, input, OutsideGrid::ClipToGrid).empty();
        // The grid's upper edges are the upper bounds of cell CellCountX and cell CellCountZ,
        // taken from the clip area's minimum X and Z.
        const QString grid = tr("The grid reaches X from %1 to %2 and Z from %3 to %4.")
                                 .arg(FloatText(file.ClipAreaMinX), FloatText(CellUpperX(file, file.CellCountX)),
                                      FloatText(file.ClipAreaMinZ), FloatText(CellUpperZ(file, file.CellCountZ)));
        const QString why =
            canClip ? tr("The footprint of cube \"%1\" reaches the grid's far edge, so the cube would be entered "
                         "into no cell: no search would find it and it would never collide.")
                          .arg(name)
                    : tr("The footprint of cube \"%1\" meets no cell of the grid, so the cube would be entered into "
                         "no cell: no search would find it and it would never collide.")
                          .arg(name);
        switch (dialogs_->askNoCells(kCubeTitle, why + u' ' + grid, canClip)) {
        case NoCellAnswer::CreateAnyway: return OutsideGrid::NoCells;
        // A ClipToGrid answer counts only when clipping found cells; otherwise it acts as Cancel.
        case NoCellAnswer::ClipToGrid: return canClip ? std::optional(OutsideGrid::ClipToGrid) : std::nullopt;
        case NoCellAnswer::Cancel: return std::nullopt;
        }
    } catch (const FormatError&) {
        // A box beyond the float range: the insertion refuses it and says so.
    }
    // Reached after a FormatError: NoCells is returned so that the insertion runs and reports the
    // bad box itself.
    return OutsideGrid::NoCells;
}

void MainWindow::insertCube() {
    if (!session_.isOpen()) return;
    CubePanel& panel = *cubePanel_;
    // The bar empties before any check, so a refused input leaves it at 0.
    panel.progressBar->setValue(0);

    CubeInput input;
    // Read in this order after the separators are normalised; checked in the order of the panel.
    const std::array<NumberBox, 6> numbers{{{panel.centreX, "X", &input.x},
                                            {panel.centreY, "Y", &input.y},
                                            {panel.centreZ, "Z", &input.z},
                                            {panel.lengthBox, "Length", &input.l},
                                            {panel.heightBox, "Height", &input.h},
                                            {panel.widthBox, "Width", &input.b}}};
    // Checks run in this order: empty boxes, the name, the material, then lengths. Only the first
    // problem found is told.
    for (const NumberBox& n : numbers)
        if (n.box->text().isEmpty()) {
            dialogs_->tell(kCubeTitle, QStringLiteral("The %1 box is empty.").arg(QString::fromLatin1(n.caption)));
            return;
        }
    if (panel.nameBox->text().isEmpty()) {
        dialogs_->tell(kCubeTitle, QStringLiteral("Type a name for the new cube."));
        return;
    }
    const std::optional<int> material = panel.pickedMaterial();
    if (!material) {
        dialogs_->tell(kCubeTitle, QStringLiteral("Pick a material from the Property list."));
        return;
    }
    for (const NumberBox& n : numbers)
        if (n.box->text().size() > kMaxNumberLength) {
            dialogs_->tell(kCubeTitle, QStringLiteral("The %1 box holds %2 characters; a number may have at most %3.")
                                           .arg(QString::fromLatin1(n.caption))
                                           .arg(n.box->text().size())
                                           .arg(kMaxNumberLength));
            return;
        }
    // Writing the normalised text back into the boxes lets the user see what was parsed.
    for (QLineEdit* box :
         {panel.centreX, panel.centreY, panel.centreZ, panel.widthBox, panel.heightBox, panel.lengthBox})
        box->setText(NormaliseDecimalSeparator(box->text()));
    for (const NumberBox& n : numbers) {
        // Parsed with ',' as the decimal separator. The first box that fails stops the insertion;
        // values already stored in input go unused.
        const std::optional<double> value = ParseDecimal(n.box->text().toStdString(), ',');
        if (!value) {
            dialogs_->tell(kCubeTitle, QStringLiteral("The %1 box does not hold a number: \"%2\".")
                                           .arg(QString::fromLatin1(n.caption), n.box->text()));
            return;
        }
        *n.value = *value;
    }
    const QString name = panel.nameBox->text();
    input.material = *material;
    const std::optional<OutsideGrid> outsideGrid = askOutsideGrid(input, name);
    // Nothing back means Cancel was chosen, or clipping was chosen where it cannot apply.
    if (!outsideGrid) {
        say(tr("Cube \"%1\" was not created: its footprint meets no cell of the grid.").arg(name));
        return;
    }

    QProgressBar* progress = panel.progressBar;
    // Kept so that a failed insertion can restore the range that the drawn progress changed.
    const int maximumBefore = progress->maximum();
    std::optional<DrawnProgress> drawn;
    std::optional<InsertedCube> cube;
    try {
        // A pass that starts at 0, or the first call, makes a new DrawnProgress with that pass's
        // total. A pass of 40 cells is drawn against 40 even if an earlier pass used another
        // total.
        const auto advance = [progress, &drawn](std::int32_t done, std::int32_t total) {
            if (done == 0 || !drawn) drawn.emplace(progress, total);
            drawn->advance(done);
        };
        // Written in the page the list shows the file's names in. The old
        // file's pages stay mapped: giving them back as the rewrite goes would
        // stop the window's other threads each time.
        const InsertOptions options{
            .progress = advance, .state = NewState::Whole, .readPages = ReadPages::Kept, .outsideGrid = *outsideGrid};
        cube.emplace(session_.insertCube(input, name.toStdString(), options));
    } catch (const TextError& e) {
        dialogs_->tell(kCubeTitle, QStringLiteral("The cube was not inserted: %1.").arg(QString::fromUtf8(e.what())));
        return;
    } catch (const std::exception& e) {
        // A failed insertion leaves the bar as it found it: empty.
        progress->setRange(0, maximumBefore);
        progress->setValue(0);
        const QString path = QString::fromStdString(session_.file()->FilePath);
        // A FormatError means the input was refused before writing, so the file is said to be
        // unchanged.
        if (dynamic_cast<const FormatError*>(&e))
            dialogs_->explain(kCubeTitle, tr("The cube was not inserted; %1 is unchanged.").arg(path),
                              QString::fromUtf8(e.what()));
        else if (session_.unchangedOnDisk() || dynamic_cast<const FileChangedError*>(&e))
            refuse(kCubeTitle, tr("The cube was not inserted; %1 is unchanged.").arg(path), e);
        else
            refuse(kCubeTitle,
                   tr("The cube was not inserted, and %1 may not be as it was: reload it to see.").arg(path), e);
        return;
    }
    // An empty footprint shows as a full bar: the insertion is done.
    const std::int32_t full = std::max(cube->footprintCells(), 1);
    progress->setRange(0, full);
    progress->setValue(full);
    // The replaced file is freed on another thread: for a big file that
    // takes as long as a good part of the insertion.
    QThreadPool::globalInstance()->start(
        [replaced = std::shared_ptr<MappedFile>(std::move(cube->replaced))]() mutable { replaced.reset(); });
    showOpenedFile(std::move(cube->opened));
    // The old results point into the replaced file, so the lists are emptied and the point goes
    // back to 0.
    resetFindPanel();
    // The name is decoded from the bytes actually stored, in the page they were written in, so the
    // message shows what the file holds.
    const QString stored = QString::fromStdString(DecodeText(cube->storedName, cube->namePage.page));
    QString said = cube->footprintCells() == 0
                       ? tr("Cube \"%1\" written to %2, but its footprint covers no cell of the grid: "
                            "no search will find it.")
                             .arg(stored, openFileName())
                       : tr("Cube \"%1\" written to %2 and entered into %3.")
                             .arg(stored, openFileName(), cellsText(static_cast<std::size_t>(cube->footprintCells())));
    if (cube->appendedOne)
        said += u' ' + tr("\"1\" was added to the name you typed, \"%1\": a name is stored with an odd number "
                          "of bytes.")
                           .arg(name);
    say(said);
    // Cube insertions emit fileChanged with CubeAppended, so listeners can tell this edit from an
    // open or reload.
    emitFileChanged({FileEdit::Change::CubeAppended});
}

} // namespace velkar::ui
