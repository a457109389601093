/*
 * Turns blanked records into readable lines and shows them in a window of their own.
 * BlankedRecordText builds each line from the record's name and, when the record was blanked from
 * a search, its list entry, point and object. showRecords fills the list with those lines in the
 * order given. Restore emits the selected row, which is the index of that record in the vector
 * last passed to showRecords.
 */
#include "ui/BlankedRecordsWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/FileInfoPanel.h"
#include "ui/FindPanel.h"
#include "ui/WindowRole.h"

namespace velkar::ui {

QString BlankedRecordText(const BlankedRecord& r, const ObjectNameLookup& nameOf) {
    QString record = QString::fromStdString(r.Name());
    // A record blanked outside a search has no list entry, so its line is only its name.
    if (!r.Listed) return record;
    // The prefix is translated in the FindPanel context, so it reads the same as the find panel's
    // own entries.
    QString text = QCoreApplication::translate("FindPanel", "Клип.№ ") + QString::number(r.Listed->Number) +
                   QCoreApplication::translate("BlankedRecordsWindow", " in the \"%1\" list at X %2, Z %3")
                       .arg(ResultListCaption(r.Kind), FloatText(r.Listed->X), FloatText(r.Listed->Z));
    if (const std::optional<std::int32_t> object = r.ObjectIndex()) {
        // With no lookup, or a lookup that returns an empty name, the object shows by its index,
        // e.g. ", object 7".
        const QString name = nameOf ? nameOf(*object) : QString();
        text += name.isEmpty() ? QCoreApplication::translate("BlankedRecordsWindow", ", object %1").arg(*object)
                               : QCoreApplication::translate("BlankedRecordsWindow", ", object \"%1\"").arg(name);
    }
    return text + QStringLiteral(" (%1)").arg(record);
}

BlankedRecordsWindow::BlankedRecordsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("blankedRecordsWindow"));
    SpeakAsWindow(*this);
    setWindowTitle(QStringLiteral("Blanked records"));
    setFont(WindowFont());
    SetBackground(this, colours::kPanel);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    SetTextColour(summary_, colours::kText);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("blankedList"));
    list->setAccessibleName(QStringLiteral("Blanked records"));
    // A line names the entry, its list, the point and the object: it wraps rather than scrolls sideways.
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    restoreButton = new QPushButton(QStringLiteral("Restore"), this);
    restoreButton->setObjectName(QStringLiteral("restoreBlanked"));
    restoreButton->setAccessibleName(QStringLiteral("Restore the selected record"));
    layout->addWidget(summary_);
    layout->addWidget(list);
    layout->addWidget(restoreButton);
    resize(360, 260);
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (list->currentRow() >= 0) emit restoreRequested(list->currentRow());
    });
    // Keeps Restore usable only while a line is selected; the row is -1 when none is.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) { restoreButton->setEnabled(row >= 0); });
    // Starts empty, so the summary shows the no-records text and Restore is disabled.
    showRecords({}, {});
}

void BlankedRecordsWindow::showRecords(const std::vector<BlankedRecord>& records, const ObjectNameLookup& nameOf) {
    list->clear();
    for (const BlankedRecord& r : records)
        list->addItem(BlankedRecordText(r, nameOf) + QStringLiteral(" — %1 bytes kept").arg(r.Original.size()));
    summary_->setText(records.empty() ? QStringLiteral("No record of the open file was blanked in this run.")
                                      : QStringLiteral("Records blanked in this run whose old bytes are kept. "
                                                       "Restore writes them back while the record is still blank."));
    // Selecting the first line lets Restore act at once, without a click on the list first.
    if (!records.empty()) list->setCurrentRow(0);
    restoreButton->setEnabled(!records.empty());
}

} // namespace velkar::ui
