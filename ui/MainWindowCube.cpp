// "CREATE CUBE": reads the cube panel, checks every input, and inserts the
// cube into the open file.
#include <algorithm>
#include <array>

#include <QLineEdit>
#include <QProgressBar>

#include "insert/CubeInsertion.h"
#include "model/CodePage.h"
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

// The first character of `name` that `codePage` cannot hold.
QString FirstUnencodable(const QString& name, const std::string& codePage) {
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, length);
        if (!EncodeText(character.toStdString(), codePage)) return character;
        i += length;
    }
    return {};
}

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

void MainWindow::Command34_Click() {
    if (!file_) return;
    CubePanel& panel = *frkub_;
    panel.ProgressBar1->setValue(0);

    CubeInput input;
    // Read in this order after the separators are normalised; checked in the order of the panel.
    const std::array<NumberBox, 6> numbers{{{panel.kub_x, "X", &input.x},
                                            {panel.kub_y, "Y", &input.y},
                                            {panel.kub_z, "Z", &input.z},
                                            {panel.kub_l, "Length", &input.l},
                                            {panel.kub_h, "Height", &input.h},
                                            {panel.kub_b, "Width", &input.b}}};
    for (const NumberBox& n : numbers)
        if (n.box->text().isEmpty()) {
            dialogs_->tell(kCubeTitle, QStringLiteral("The %1 box is empty.").arg(QString::fromLatin1(n.caption)));
            return;
        }
    if (panel.imyat->text().isEmpty()) {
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
    for (QLineEdit* box : {panel.kub_x, panel.kub_y, panel.kub_z, panel.kub_b, panel.kub_h, panel.kub_l})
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
    const std::string codePage = DefaultCodePage();
    const QString name = panel.imyat->text();
    const std::optional<std::string> encoded = EncodeText(name.toStdString(), codePage);
    if (!encoded) {
        dialogs_->tell(kCubeTitle, QStringLiteral("The name cannot be stored: the character \"%1\" has no place "
                                                  "in the code page %2 of the file.")
                                       .arg(FirstUnencodable(name, codePage), QString::fromStdString(codePage)));
        return;
    }
    input.name = *encoded;
    input.material = *material;

    QProgressBar* progress = panel.ProgressBar1;
    const int maximumBefore = progress->maximum();
    InsertOutcome outcome;
    try {
        outcome = InsertCube(*file_, input, *fs_, [progress](std::int32_t m, std::int32_t M) {
            if (m == 0) progress->setRange(0, std::max(M, 1));
            progress->setValue(m);
        });
    } catch (const std::exception& e) {
        // A failed insertion leaves the bar as it found it: empty.
        progress->setRange(0, maximumBefore);
        progress->setValue(0);
        dialogs_->tell(kCubeTitle, FailureText(*file_, e, *fs_));
        return;
    }
    // An empty footprint shows as a full bar: the insertion is done.
    const std::int32_t M = outcome.footprintCells;
    progress->setRange(0, std::max(M, 1));
    progress->setValue(std::max(M, 1));
    TakeLoadedFile(std::make_unique<CollisionFile>(std::move(outcome.file)));
    ResetFindPanel();
    emit fileChanged();
}

} // namespace velkar::ui
