/*
 * Builds the hidden file information panel and fills it from a loaded CollisionFile. Two constant
 * tables drive the layout: kCountRows for the seven count labels and kFieldRows for the nine
 * descriptor rows. The constructor makes one widget per row in table order, and showFile relies on
 * that same order when it writes into countLabels and descriptorBoxes. Every visible text goes
 * through the "FileInfoPanel" translation context.
 */
#include "ui/FileInfoPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "text/NumberText.h"
#include "ui/CloseImage.h"
#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"

namespace velkar::ui {
namespace {

// One count label: its object name, its text before any file is shown, the prefix showFile puts
// before the count, and its vertical position.
struct CountRow {
    const char* name;
    const char* unloadedText; // before the first load
    const char* countPrefix;  // the text the count follows
    int top;
};

// The total comes first, then 4ds meshes, rotational cubes, cubes, spheres, planes and cylinders,
// matching showFile's numbers array index for index.
constexpr std::array<CountRow, 7> kCountRows{{
    {"Label3", QT_TRANSLATE_NOOP("FileInfoPanel", "Всего объектов:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Всего объектов: "), 480},
    {"Label01", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов из scene.4ds:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов из scene.4ds: "), 840},
    {"Label02", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Ротационный куб:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Ротационный куб: "), 1080},
    {"Label03", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Куб:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Куб: "), 1320},
    {"Label04", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Сфера:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Сфера: "), 1560},
    {"Label05", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Двусторонняя плоскость:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Двусторонняя плоскость: "), 1800},
    {"Label06", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов Цилиндр:"),
     QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во объектов - Цилиндр: "), 2040},
}};

// One descriptor row: the caption's object name and text, the box's object name, and the caption's
// and box's vertical positions, which differ only in the first row.
struct FieldRow {
    const char* caption;
    const char* captionText;
    const char* box;
    int top;
    int boxTop;
};

// Rows 0 and 1 take the integer cell counts, rows 2 to 7 the floats of showFile's floats array,
// and row 8 the size limit, which the constructor picks out by index 8.
constexpr std::array<FieldRow, 9> kFieldRows{{
    {"Label74", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во квадрантов по X:"), "Text9", 2640, 2625},
    {"Label80", QT_TRANSLATE_NOOP("FileInfoPanel", "Кол-во квадрантов по Z:"), "Text10", 3000, 3000},
    {"Label82", QT_TRANSLATE_NOOP("FileInfoPanel", "Шаг раскладки по X:"), "Text11", 3480, 3480},
    {"Label81", QT_TRANSLATE_NOOP("FileInfoPanel", "Шаг раскладки по Z:"), "Text12", 3840, 3840},
    {"Label83", QT_TRANSLATE_NOOP("FileInfoPanel", "Наименьшая X клипп-ареи:"), "Text13", 4320, 4320},
    {"Label84", QT_TRANSLATE_NOOP("FileInfoPanel", "Наименьшая Z клипп-ареи:"), "Text14", 4680, 4680},
    {"Label85", QT_TRANSLATE_NOOP("FileInfoPanel", "Наибольшая X клипп-ареи:"), "Text15", 5040, 5040},
    {"Label86", QT_TRANSLATE_NOOP("FileInfoPanel", "Наибольшая Z клипп-ареи:"), "Text16", 5400, 5400},
    {"Label87", QT_TRANSLATE_NOOP("FileInfoPanel", "Огранич. на размер Д.К:"), "Text17", 5880, 5880},
}};

// `text` in the language the user chose; the Russian original by default.
QString Text(const char* text) { return QCoreApplication::translate("FileInfoPanel", text); }

} // namespace

// The default QLocale decides the separator, so 12.5 shows as "12.5" or, with a decimal comma,
// "12,5"; 0.1f widened to 0.100000001490116... shows as "0.1" since only 7 significant digits are
// kept, and 1234567 is not split into groups.
QString FloatText(float value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

QString SizeLimitBoxText(float value) {
    // When SizeLimitText gives no text, the box shows kNaNSizeLimitText instead.
    const std::optional<std::string> text = SizeLimitText(value);
    return text ? QString::fromStdString(*text) : kNaNSizeLimitText;
}

FileInfoPanel::FileInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame01"));
    // Over the work area from the top of the client area, so that it is seen when shown.
    setGeometry(Twips(3330, 0, 5760, 6405));
    SetBackground(this, colours::kFileInfo);
    auto* bar = new TitleBar(this, {QStringLiteral("Label4"), Text(QT_TRANSLATE_NOOP("FileInfoPanel", "Инфа о файле")),
                                    120, 30, 12, colours::kFileInfoTitleBar, QStringLiteral("Image2"), 5420, 50,
                                    Text(QT_TRANSLATE_NOOP("FileInfoPanel", "Закрыть"))});
    closeButton = bar->closeImage();
    MakeBottomBar(this, 6270, colours::kFileInfoTitleBar);

    // Only the total is drawn in black; the per-kind counts use kCountText.
    for (std::size_t i = 0; i < kCountRows.size(); ++i) {
        const CountRow& row = kCountRows[i];
        countLabels[i] = MakeLabel(this, QString::fromLatin1(row.name), Text(row.unloadedText), 360, row.top,
                                   i == 0 ? QColor(Qt::black) : colours::kCountText);
    }
    // Rules between the groups of rows: under the counts, then between the cell counts, the steps,
    // the clip-area bounds and the size limit.
    MakeLine(this, 0, width(), Px(2520));
    MakeLine(this, Px(360), Px(5400), Px(3360));
    MakeLine(this, Px(360), Px(5400), Px(4200));
    MakeLine(this, Px(360), Px(5520), Px(5760));
    for (std::size_t i = 0; i < kFieldRows.size(); ++i) {
        const FieldRow& row = kFieldRows[i];
        QLabel* caption = MakeLabel(this, QString::fromLatin1(row.caption), Text(row.captionText), 240, row.top,
                                    Qt::black);
        // Captions start at 240 and boxes at 2760, so each caption is fitted to the 2520 between
        // them less 4 pixels, keeping a long translation off its box.
        FitToWidth(caption, Px(2760 - 240) - 4);
        QLineEdit* box = MakeTextBox(this, QString::fromLatin1(row.box), Twips(2760, row.boxTop, 1455, 285), {});
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, colours::kFieldText);
        box->setPalette(palette);
        descriptorBoxes[i] = box;
    }
    sizeLimitBox = descriptorBoxes[8];
    // The save button stands on the size limit's row, right of its box, which ends at 2760 + 1455
    // = 4215.
    saveButton = MakeButton(this, QStringLiteral("Command24"), Text(QT_TRANSLATE_NOOP("FileInfoPanel", "&Сохранить")),
                            Twips(4320, 5880, 1095, 300), colours::kDeleteButton);
    hide();
}

void FileInfoPanel::showFile(const CollisionFile& file) {
    const std::array<std::int32_t, 7> numbers{file.ObjectCount,  file.Mesh4dsCount, file.RotationalCubeCount,
                                              file.CubeCount,    file.SphereCount,  file.PlaneCount,
                                              file.CylinderCount};
    for (std::size_t i = 0; i < countLabels.size(); ++i)
        countLabels[i]->setText(Text(kCountRows[i].countPrefix) + QString::number(numbers[i]));
    // Each label was sized for its first text, so it is resized once the count is added.
    for (QLabel* label : countLabels) label->adjustSize();

    descriptorBoxes[0]->setText(QString::number(file.CellCountX));
    descriptorBoxes[1]->setText(QString::number(file.CellCountZ));
    const std::array<float, 6> floats{file.CellStepX,    file.CellStepZ,    file.ClipAreaMinX,
                                      file.ClipAreaMinZ, file.ClipAreaMaxX, file.ClipAreaMaxZ};
    // The floats start at box 2 because the two cell counts fill boxes 0 and 1.
    for (std::size_t i = 0; i < floats.size(); ++i) descriptorBoxes[i + 2]->setText(FloatText(floats[i]));
    // The one box that is saved shows what reads back to its bytes, whatever the locale.
    sizeLimitBox->setText(SizeLimitBoxText(file.SizeLimit));
}

} // namespace velkar::ui
