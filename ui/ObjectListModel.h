#pragma once
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "model/CollisionFile.h"

namespace velkar::ui {

// The object names of the open file as rows of `List1`: each row is the name
// up to its first NUL, decoded through the code page only when it is shown.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ObjectListModel(QObject* parent = nullptr);

    // Shows `names` (nothing for none); the vector must outlive the next call.
    void setNames(const ObjectNameList* names);
    // Shows the names decoded from `codePage` from now on.
    void setCodePage(const std::string& codePage);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The list view asks for every row's index at each layout: a million of
    // them, so without the default's round trip through rowCount().
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ObjectNameList* names_ = nullptr;
    std::string codePage_;
};

} // namespace velkar::ui
