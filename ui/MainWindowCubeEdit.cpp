// The "Change Cube" panel and "Remove cube": a Cube record chosen by its
// number, from the Cube list of a search or on the grid map, changed to a new
// box and material or taken out of the grid, each an edit of the history.
#include <algorithm>
#include <array>
#include <climits>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>

#include "insert/CubeRecordShape.h"
#include "model/FormatError.h"
#include "storage/FileError.h"
#include "text/NumberText.h"
#include "ui/CloseImage.h"
#include "ui/CubeEditPanel.h"
#include "ui/CubePanel.h"
#include "ui/DecimalText.h"
#include "ui/EditMenu.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/UserDialogs.h"

namespace velkar::ui {
namespace {

const QString kChangeTitle = QStringLiteral("CHANGE CUBE");
const QString kRemoveTitle = QStringLiteral("REMOVE CUBE");
// The longest text a number box may hold; changeChosenCube refuses longer text before trying to
// parse it.
constexpr qsizetype kMaxNumberLength = 254;

// Ties one number box of the Change panel to its caption, used in messages, and to the CubeInput
// field its value is written into.
struct NumberBox {
    QLineEdit* box;
    const char* caption;
    double* value;
};

// The first letter of `text` in capitals, for a message of the core that starts a sentence.
QString Sentence(const char* text) {
    QString s = QString::fromUtf8(text);
    // Empty text stays empty; otherwise only the first character changes, so "record is blank"
    // becomes "Record is blank".
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

// True for a refusal of what the user asked for rather than a fault of the file.
bool RefusedInput(const std::exception& e) {
    // Only a FormatError of the two kinds InputRefused and FloatRange counts as refused input. Any
    // other exception type or kind is treated as a fault, which the callers report through refuse
    // instead.
    const auto* error = dynamic_cast<const FormatError*>(&e);
    return error && (error->kind() == ErrorKind::InputRefused || error->kind() == ErrorKind::FloatRange);
}

} // namespace

// 0 gives "0 cells", 1 gives "1 cell" and 3 gives "3 cells".
QString MainWindow::cellsText(std::size_t count) { return count == 1 ? tr("1 cell") : tr("%1 cells").arg(count); }

CubeEditPanel* MainWindow::cubeEditPanel() const { return cubeEditPanel_; }

void MainWindow::buildCubeEditPanel(QWidget* workArea) {
    cubeEditPanel_ = new CubeEditPanel(workArea);
    CubeEditPanel& panel = *cubeEditPanel_;
    // Return in the Record box does the same as the Choose button.
    connect(panel.closeButton, &CloseImage::clicked, this, &MainWindow::closeCubeEditPanel);
    connect(panel.chooseButton, &QPushButton::clicked, this, &MainWindow::chooseTypedCubeRecord);
    connect(panel.recordBox, &QLineEdit::returnPressed, this, &MainWindow::chooseTypedCubeRecord);
    connect(panel.changeButton, &QPushButton::clicked, this, &MainWindow::changeChosenCube);
    connect(panel.removeButton, &QPushButton::clicked, this, &MainWindow::removeChosenCube);
    // After every open, edit, undo or reload, followCubeEdit re-checks the menu actions and the
    // record shown in the panel.
    connect(this, &MainWindow::fileChanged, this, &MainWindow::followCubeEdit);

    // A right click on an entry of the Cube list offers the two commands for its record.
    QListWidget* cubes = findPanel_->controls(layout::CollisionKind::Cube).list;
    // With ActionsContextMenu, the QActions added to the list below are what its right-click menu
    // shows.
    cubes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* change = new QAction(tr("&Change cube..."), cubes);
    change->setObjectName(QStringLiteral("cubeResultChange"));
    connect(change, &QAction::triggered, this, &MainWindow::chooseCubeFromFindResult);
    auto* remove = new QAction(tr("Re&move cube..."), cubes);
    remove->setObjectName(QStringLiteral("cubeResultRemove"));
    connect(remove, &QAction::triggered, this, &MainWindow::removeCubeFromFindResult);
    cubes->addActions({change, remove});
}

void MainWindow::buildCubeEditCommands() {
    editMenu_->addSeparator();
    // Change opens the panel, but Remove acts at once on the panel's record or the list selection,
    // through removeChosenCube.
    changeCubeAction_ = editMenu_->addAction(tr("&Change cube..."), this, &MainWindow::showCubeEditPanel);
    changeCubeAction_->setObjectName(QStringLiteral("changecube"));
    changeCubeAction_->setStatusTip(tr("Choose a Cube record and give it a new centre, extents and material"));
    removeCubeAction_ = editMenu_->addAction(tr("Re&move cube..."), this, &MainWindow::removeChosenCube);
    removeCubeAction_->setObjectName(QStringLiteral("removecube"));
    removeCubeAction_->setStatusTip(
        tr("Take the chosen cube, or the one selected in the Cube list, out of every cell and blank it"));
    // Both actions stay disabled until followCubeEdit sees an open file.
    for (QAction* action : {changeCubeAction_, removeCubeAction_}) action->setEnabled(false);
}

void MainWindow::showCubeEditPanel() {
    if (!session_.isOpen()) return;
    QListWidget* cubes = findPanel_->controls(layout::CollisionKind::Cube).list;
    // A selected entry in a visible Cube list wins: its record is loaded straight away, with no
    // typing needed.
    if (findPanel_->isVisible() && !cubes->selectionModel()->selectedRows().isEmpty()) {
        chooseCubeFromFindResult();
        return;
    }
    openCubeEditPanel();
    // Selecting the box's text lets the next number typed replace the old one.
    cubeEditPanel_->recordBox->setFocus();
    cubeEditPanel_->recordBox->selectAll();
}

void MainWindow::openCubeEditPanel() {
    cubeEditPanel_->show();
    cubeEditPanel_->raise();
    // Both lie where the cube panel does; file information would cover them.
    cubePanel_->hide();
    fileInfoPanel_->hide();
}

void MainWindow::closeCubeEditPanel() { cubeEditPanel_->hide(); }

// Returns false when no file is open or the record cannot be read; readCubeRecord has already told
// the user why. The file's path is stored with the shape so followCubeEdit can tell whether the
// shown record still belongs to the open file.
bool MainWindow::chooseCubeRecord(std::int32_t record) {
    if (!session_.isOpen()) return false;
    const std::optional<CubeRecordShape> shape = readCubeRecord(record, kChangeTitle);
    if (!shape) return false;
    cubeEditPanel_->showRecord(*shape, cubeName(shape->objectIndex), session_.path());
    openCubeEditPanel();
    cubeEditPanel_->centreX->setFocus();
    // The panel shows an approximation, and writing it unchanged would move the box slightly, so
    // the user is warned.
    if (!shape->exact)
        say(tr("Cube record %1's box cannot be given back exactly as a centre and extents: CHANGE CUBE with these "
               "values writes the nearest box they make.")
                .arg(record));
    return true;
}

std::optional<CubeRecordShape> MainWindow::readCubeRecord(std::int32_t record, const QString& title) {
    // Callers check first that a file is open, because session_.file() is dereferenced here.
    const CollisionFile& file = *session_.file();
    // With CubeCount 5, record 5 is refused with "numbered 0 to 4"; with CubeCount 0, the message
    // says there are no Cube records at all.
    if (record < 0 || record >= file.CubeCount) {
        dialogs_->tell(title, file.CubeCount == 0
                                  ? tr("%1 holds no Cube records. Nothing was changed.").arg(openFileName())
                                  : tr("There is no Cube record %1 in %2: its Cube records are numbered 0 to %3. "
                                       "Nothing was changed.")
                                        .arg(record)
                                        .arg(openFileName())
                                        .arg(file.CubeCount - 1));
        return std::nullopt;
    }
    try {
        return ReadCubeRecordShape(file, record, session_.fileSystem());
    } catch (const std::exception& e) {
        // A refused read means the record is blank, so the message points to undo rather than to a
        // fault in the file.
        if (RefusedInput(e))
            dialogs_->tell(title, tr("%1: a blank record cannot be changed or removed; \"<<\" or Edit > Undo brings "
                                     "it back. Nothing was changed.")
                                      .arg(Sentence(e.what())));
        else refuse(title, tr("Cube record %1 could not be read.").arg(record), e);
        return std::nullopt;
    }
}

QString MainWindow::cubeName(std::int32_t objectIndex) const {
    // An object index outside the name list, including a negative one, gives an empty name;
    // callers then leave the name out of their messages.
    if (objectIndex < 0 || objectIndex >= objectNames_->rowCount()) return {};
    return objectNames_->data(objectNames_->index(objectIndex)).toString();
}

void MainWindow::chooseTypedCubeRecord() {
    if (!session_.isOpen()) return;
    const QString text = cubeEditPanel_->recordBox->text().trimmed();
    if (text.isEmpty()) {
        dialogs_->tell(kChangeTitle, tr("Type the number of a Cube record, from 0, into the Record box."));
        return;
    }
    // Ten characters, all digits, always fit a qlonglong, so toLongLong cannot overflow; the range
    // check below then refuses what lies past INT32_MAX. For example, "2147483648" passes the
    // length test but is larger than INT32_MAX, and "-1" fails because '-' is not a digit. If
    // toLongLong cannot read the text, it sets whole to false.
    bool whole = text.size() <= 10 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    const qlonglong record = whole ? text.toLongLong(&whole) : -1;
    if (!whole || record < 0 || record > INT32_MAX) {
        dialogs_->tell(kChangeTitle, tr("The Record box does not hold a record number: \"%1\". Type a whole number "
                                        "from 0; nothing was changed.")
                                         .arg(text));
        return;
    }
    chooseCubeRecord(static_cast<std::int32_t>(record));
}

std::optional<std::int32_t> MainWindow::selectedCubeResult(const QString& title) {
    constexpr layout::CollisionKind kCube = layout::CollisionKind::Cube;
    const QModelIndexList selected = findPanel_->controls(kCube).list->selectionModel()->selectedRows();
    const auto& entries = session_.searchResult().Lists[layout::Index(kCube)].Entries;
    // With nothing selected, row is set to entries.size(), so the single range check below also
    // covers an empty selection. Only the first selected row is used.
    const auto row = selected.isEmpty() ? entries.size() : static_cast<std::size_t>(selected.front().row());
    if (row >= entries.size()) {
        dialogs_->tell(title, tr("Choose a cube first: type its record number into Change cube, select it in the "
                                 "Cube list of Finding collisions, or click its outline on the grid map."));
        return std::nullopt;
    }
    const std::uint32_t offset = entries[row].RecordOffset;
    // An entry names a record only if its offset is a whole multiple of the record size and lies
    // inside the section; offset 3 * kCubeRecordSize gives record 3.
    if (offset % layout::kCubeRecordSize != 0 || !entries[row].InsideSection) {
        dialogs_->tell(title, tr("Entry %1 of the \"Cube\" list names no whole Cube record (offset %2 of the "
                                 "section). Nothing was changed.")
                                  .arg(row + 1)
                                  .arg(offset));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(offset / layout::kCubeRecordSize);
}

void MainWindow::chooseCubeFromFindResult() {
    if (!session_.isOpen()) return;
    if (const std::optional<std::int32_t> record = selectedCubeResult(kChangeTitle)) chooseCubeRecord(*record);
}

// The checks run in order: a record is chosen, the Record box still names it, the six numbers are
// read, then the material is read. The first one that fails returns before the file is touched.
void MainWindow::changeChosenCube() {
    if (!session_.isOpen()) return;
    CubeEditPanel& panel = *cubeEditPanel_;
    if (!panel.chosen()) {
        dialogs_->tell(kChangeTitle, tr("Type a Cube record's number and press Choose first."));
        return;
    }
    const std::int32_t record = panel.chosen()->record;
    // If the user typed another number without pressing Choose, the values shown would otherwise
    // be written to the record named here, not the one the box names.
    if (panel.recordBox->text().trimmed() != QString::number(record)) {
        dialogs_->tell(kChangeTitle, tr("The Record box says \"%1\", but the boxes below hold Cube record %2: press "
                                        "Choose to load that record, or type %2 back. Nothing was changed.")
                                         .arg(panel.recordBox->text().trimmed())
                                         .arg(record));
        return;
    }
    CubeInput input;
    // Read as the cube panel reads a new cube's numbers.
    const std::array<NumberBox, 6> numbers{{{panel.centreX, "X", &input.x},
                                            {panel.centreY, "Y", &input.y},
                                            {panel.centreZ, "Z", &input.z},
                                            {panel.lengthBox, "Length", &input.l},
                                            {panel.heightBox, "Height", &input.h},
                                            {panel.widthBox, "Width", &input.b}}};
    for (const NumberBox& n : numbers) {
        const QString text = n.box->text();
        const QString caption = QString::fromLatin1(n.caption);
        if (text.isEmpty()) {
            dialogs_->tell(kChangeTitle, tr("The %1 box is empty.").arg(caption));
            return;
        }
        if (text.size() > kMaxNumberLength) {
            dialogs_->tell(kChangeTitle, tr("The %1 box holds %2 characters; a number may have at most %3.")
                                             .arg(caption)
                                             .arg(text.size())
                                             .arg(kMaxNumberLength));
            return;
        }
        // The box text is passed through NormaliseDecimalSeparator before ParseDecimal; if it
        // cannot be read, the message names the box by its caption.
        const std::optional<double> value = ParseDecimal(NormaliseDecimalSeparator(text).toStdString(), ',');
        if (!value) {
            dialogs_->tell(kChangeTitle, tr("The %1 box does not hold a number: \"%2\".").arg(caption, text));
            return;
        }
        *n.value = *value;
    }
    const std::optional<int> material = panel.pickedMaterial();
    if (!material) {
        dialogs_->tell(kChangeTitle, tr("Pick a material from the Property list."));
        return;
    }
    input.material = *material;

    // The optional lets the edit be built inside the try block and used after it.
    std::optional<CubeRecordEdit> edit;
    try {
        edit.emplace(session_.changeCube(record, input));
    } catch (const std::exception& e) {
        tellCubeEditFailure(kChangeTitle, tr("Cube record %1 was not changed").arg(record), e);
        return;
    }
    const QString who = panel.chosenName().isEmpty()
                            ? tr("Cube record %1").arg(record)
                            : tr("Cube record %1 (\"%2\")").arg(record).arg(panel.chosenName());
    showOpenedFile(std::move(edit->opened));
    // The search lists showed records from before the change, so they are reset.
    resetFindPanel(true);
    QString said = tr("%1 changed in %2: it lies in %3, taken out of %4 and entered into %5.")
                       .arg(who, openFileName(), cellsText(edit->footprint.size()), cellsText(edit->left.size()),
                            cellsText(edit->entered.size()));
    // A cube whose footprint covers no cell is still written, but the user is told that no search
    // will find it.
    if (edit->footprint.empty()) said += u' ' + tr("Its footprint covers no cell of the grid: no search will find it.");
    say(said);
    // followCubeEdit re-reads the record here; the box is unchanged, so the typed values stay in
    // the panel.
    emit fileChanged();
    leaveCubeEditBoxes(panel.changeButton);
}

void MainWindow::removeChosenCube() {
    if (!session_.isOpen()) return;
    const std::optional<CubeRecordShape>& chosen = cubeEditPanel_->chosen();
    // When the panel is visible with a record chosen, that record is removed; otherwise the
    // selected entry in the Cube list is used.
    if (cubeEditPanel_->isVisible() && chosen) return removeCubeRecord(chosen->record);
    if (const std::optional<std::int32_t> record = selectedCubeResult(kRemoveTitle)) removeCubeRecord(*record);
}

void MainWindow::removeCubeFromFindResult() {
    if (!session_.isOpen()) return;
    if (const std::optional<std::int32_t> record = selectedCubeResult(kRemoveTitle)) removeCubeRecord(*record);
}

void MainWindow::removeCubeRecord(std::int32_t record) {
    // Reading the record first refuses a number out of range or a blank record, and gives the
    // centre shown in the question.
    const std::optional<CubeRecordShape> shape = readCubeRecord(record, kRemoveTitle);
    if (!shape) return;
    const QString name = cubeName(shape->objectIndex);
    const CubeInput& at = shape->shape;
    const QString where =
        tr("centre X %1, Y %2, Z %3").arg(ExactNumberText(at.x), ExactNumberText(at.y), ExactNumberText(at.z));
    const QString who = name.isEmpty() ? tr("Cube record %1 (%2)").arg(record).arg(where)
                                       : tr("Cube record %1 (\"%2\", %3)").arg(record).arg(name, where);
    if (!dialogs_->confirm(kRemoveTitle, tr("Remove %1 from %2? It is taken out of every cell that lists it and its "
                                            "record is blanked; its name stays. Edit > Undo brings it back.")
                                             .arg(who, openFileName()))) {
        // Declining only leaves a status message; nothing is written.
        say(tr("Cube record %1 was not removed.").arg(record));
        return;
    }
    std::optional<CubeRecordEdit> edit;
    try {
        edit.emplace(session_.removeCube(record));
    } catch (const std::exception& e) {
        tellCubeEditFailure(kRemoveTitle, tr("Cube record %1 was not removed").arg(record), e);
        return;
    }
    showOpenedFile(std::move(edit->opened));
    resetFindPanel(true);
    say(tr("%1 removed from %2: taken out of %3.").arg(who, openFileName(), cellsText(edit->left.size())));
    emit fileChanged();
    // The removed record is now blank, so followCubeEdit clears the panel; focus moves to Choose.
    leaveCubeEditBoxes(cubeEditPanel_->chooseButton);
}

void MainWindow::leaveCubeEditBoxes(QWidget* to) {
    // A box with the focus takes Ctrl+Z for its own text; after an edit the key must reach Edit > Undo.
    QWidget* focused = focusWidget();
    // Focus moves only when it sits in one of the panel's line edits; focus anywhere else is left
    // where it is.
    if (focused && cubeEditPanel_->isAncestorOf(focused) && qobject_cast<QLineEdit*>(focused)) to->setFocus();
}

// Reports a failed change or removal in one of three ways: refused input is explained in plain
// words; a format error, a FileChangedError, or a file still as its state records it means the
// file is unchanged; any other failure warns that the file may differ and suggests a reload.
void MainWindow::tellCubeEditFailure(const QString& title, const QString& what, const std::exception& e) {
    const QString path = QString::fromStdString(session_.path());
    if (RefusedInput(e)) {
        dialogs_->explain(title, tr("%1; %2 is unchanged.").arg(what, path) + u' ' + Sentence(e.what()) + u'.',
                          QString::fromUtf8(e.what()));
        return;
    }
    if (dynamic_cast<const FormatError*>(&e) || session_.unchangedOnDisk() || dynamic_cast<const FileChangedError*>(&e))
        refuse(title, tr("%1; %2 is unchanged.").arg(what, path), e);
    else refuse(title, tr("%1, and %2 may not be as it was: reload it to see.").arg(what, path), e);
}

void MainWindow::followCubeEdit() {
    const bool open = session_.isOpen();
    // Both menu actions follow whether a file is open.
    for (QAction* action : {changeCubeAction_, removeCubeAction_}) action->setEnabled(open);
    CubeEditPanel& panel = *cubeEditPanel_;
    if (!panel.chosen()) return;
    // A record loaded from another file, or when no file is open, is dropped from the panel.
    if (!open || panel.chosenPath() != session_.path()) return panel.clearRecord();
    // Typed values stay unless the record itself changed under them (an undo, a redo, a removal).
    const std::int32_t record = panel.chosen()->record;
    try {
        // After an undo, a record past the new CubeCount no longer exists, so control falls
        // through to clear the panel.
        if (record < session_.file()->CubeCount) {
            const CubeRecordShape now = ReadCubeRecordShape(*session_.file(), record, session_.fileSystem());
            const CubeRecordShape& shown = *panel.chosen();
            // Only the object, the material and the box are compared, so numbers the user has
            // typed but not yet applied survive an unrelated edit.
            const bool same = now.objectIndex == shown.objectIndex && now.shape.material == shown.shape.material &&
                              SameBox(now.box, shown.box);
            if (!same) panel.showRecord(now, cubeName(now.objectIndex), session_.path());
            return;
        }
    } catch (const std::exception&) {
        // Blank now, or not readable: there is nothing to change any more.
    }
    panel.clearRecord();
    // The number is put back in the Record box so that pressing Choose finds this record again.
    panel.recordBox->setText(QString::number(record));
}

} // namespace velkar::ui
