#include "ui/BlankedRecordsWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Colours.h"
#include "ui/Controls.h"
#include "ui/WindowRole.h"

namespace velkar::ui {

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
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) { restoreButton->setEnabled(row >= 0); });
    showRecords({});
}

void BlankedRecordsWindow::showRecords(const std::vector<BlankedRecord>& records) {
    list->clear();
    for (const BlankedRecord& r : records)
        list->addItem(QString::fromStdString(r.Name()) + QStringLiteral(" — %1 bytes kept").arg(r.Original.size()));
    summary_->setText(records.empty() ? QStringLiteral("No record of the open file was blanked in this run.")
                                      : QStringLiteral("Records blanked in this run whose old bytes are kept. "
                                                       "Restore writes them back while the record is still blank."));
    if (!records.empty()) list->setCurrentRow(0);
    restoreButton->setEnabled(!records.empty());
}

} // namespace velkar::ui
