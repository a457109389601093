#pragma once
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace velkar::ui {

// Draws a list's entries as usual and, when the list cuts an entry's text
// short, shows the whole text as the entry's tooltip.
class FullNameTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tooltip for the entry at `index` of `view`: its whole text when the
    // view cuts it, else empty.
    QString tipFor(const QAbstractItemView& view, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace velkar::ui
