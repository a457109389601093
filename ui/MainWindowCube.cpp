// "CREATE CUBE": reads the cube panel, checks every input, and inserts the
// cube into the open file.
#include <algorithm>
#include <array>

#include <QLineEdit>
#include <QProgressBar>

#include "insert/CubeInsertion.h"
#include "model/CodePageChoice.h"
#include "model/FileStamp.h"
#include "model/FormatError.h"
#include "model/NumberText.h"
#include "ui/CubePanel.h"
#include "ui/DecimalText.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

const QString kCubeTitle = QStringLiteral("CREATE CUBE");
constexpr qsizetype kMaxNumberLength = 254;

struct NumberBox {
    QLineEdit* box;
    const char* caption;
    double* value;
};

// What to tell when the insertion threw `e`. A refusal comes before any
// write; after a failing file operation only the file's stamp tells whether
// the original is still in place.
QString FailureText(const CollisionFile& file, const std::exception& e, FileSystem& fs) {
    const QString message = QString::fromUtf8(e.what());
    bool unchanged = dynamic_cast<const FormatError*>(&e) != nullptr;
    if (!unchanged) {
        try {
            unchanged = CurrentStamp(file.FilePath, fs) == file.Stamp;
        } catch (const FileError&) {
            unchanged = false;
        }
    }
    if (!unchanged) return message;
    return QStringLiteral("The cube was not inserted; %1 is unchanged:\n%2")
        .arg(QString::fromStdString(file.FilePath), message);
}

} // namespace

void MainWindow::insertCube() {
    if (!file_) return;
    CubePanel& panel = *cubePanel_;
    panel.progressBar->setValue(0);

    CubeInput input;
    // Read in this order after the separators are normalised; checked in the order of the panel.
    const std::array<NumberBox, 6> numbers{{{panel.centreX, "X", &input.x},
                                            {panel.centreY, "Y", &input.y},
                                            {panel.centreZ, "Z", &input.z},
                                            {panel.lengthBox, "Length", &input.l},
                                            {panel.heightBox, "Height", &input.h},
                                            {panel.widthBox, "Width", &input.b}}};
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
    for (QLineEdit* box :
         {panel.centreX, panel.centreY, panel.centreZ, panel.widthBox, panel.heightBox, panel.lengthBox})
        box->setText(NormaliseDecimalSeparator(box->text()));
    for (const NumberBox& n : numbers) {
        const std::optional<double> value = ParseDecimal(n.box->text().toStdString(), ',');
        if (!value) {
            dialogs_->tell(kCubeTitle, QStringLiteral("The %1 box does not hold a number: \"%2\".")
                                           .arg(QString::fromLatin1(n.caption), n.box->text()));
            return;
        }
        *n.value = *value;
    }
    const QString name = panel.nameBox->text();
    std::string encoded;
    try {
        // In the page the list shows the file's names in.
        encoded = EncodeName(name.toStdString(), codePage_);
    } catch (const std::exception& e) {
        dialogs_->tell(kCubeTitle, QStringLiteral("The cube was not inserted: %1.").arg(QString::fromUtf8(e.what())));
        return;
    }
    input.name = encoded;
    input.material = *material;

    QProgressBar* progress = panel.progressBar;
    const int maximumBefore = progress->maximum();
    InsertOutcome outcome;
    try {
        outcome = InsertCube(*file_, input, *fs_, [progress](std::int32_t done, std::int32_t total) {
            if (done == 0) progress->setRange(0, std::max(total, 1));
            progress->setValue(done);
        });
    } catch (const std::exception& e) {
        // A failed insertion leaves the bar as it found it: empty.
        progress->setRange(0, maximumBefore);
        progress->setValue(0);
        dialogs_->tell(kCubeTitle, FailureText(*file_, e, *fs_));
        return;
    }
    // An empty footprint shows as a full bar: the insertion is done.
    const std::int32_t full = std::max(outcome.footprintCells, 1);
    progress->setRange(0, full);
    progress->setValue(full);
    takeLoadedFile(std::make_unique<CollisionFile>(std::move(outcome.file)));
    resetFindPanel();
    emit fileChanged();
}

} // namespace velkar::ui
