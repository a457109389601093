/*
 * Presents a borrowed vector of object names as a flat list. Rows are decoded through the code
 * page only when a view asks for them. setNames resets the whole model, while setCodePage keeps
 * the rows and only signals that their text changed.
 */
#include "ui/ObjectListModel.h"

#include "text/CodePage.h"

namespace velkar::ui {

ObjectListModel::ObjectListModel(QObject* parent) : QAbstractListModel(parent), codePage_(DefaultCodePage()) {}

void ObjectListModel::setNames(const ObjectNameList* names) {
    beginResetModel();
    names_ = names;
    endResetModel();
}

void ObjectListModel::setCodePage(const std::string& codePage) {
    // Setting the same code page again emits nothing.
    if (codePage == codePage_) return;
    codePage_ = codePage;
    // The rows stay the same, and so does the selection.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !names_) return 0;
    return static_cast<int>(names_->size());
}

QModelIndex ObjectListModel::index(int row, int column, const QModelIndex& parent) const {
    // Rejects a child parent, any column but 0 and an out-of-range row with an invalid index,
    // without calling rowCount.
    if (parent.isValid() || column != 0 || row < 0 || !names_ || static_cast<std::size_t>(row) >= names_->size())
        return {};
    return createIndex(row, 0);
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    // Only the display role has data. A row past the end gives an empty QVariant.
    if (role != Qt::DisplayRole || !names_ || !index.isValid() || index.row() >= rowCount()) return {};
    const std::string text = DecodeText(VisibleName((*names_)[static_cast<std::size_t>(index.row())]), codePage_);
    return QString::fromStdString(text);
}

} // namespace velkar::ui
