#include "ui/FullNameTips.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace velkar::ui {

QString FullNameTips::tipFor(const QAbstractItemView& view, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    // The entry's text runs the width of its row, less the style's margin on
    // either side, as far as the viewport shows the row: the view cuts it short
    // with "…" or leaves the rest out of sight.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QRect row = view.visualRect(index);
    const int room = std::min(row.right(), view.viewport()->width() - 1) - row.left() + 1 - 2 * margin;
    return QFontMetrics(view.font()).horizontalAdvance(text) > room ? text : QString();
}

bool FullNameTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !view || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = tipFor(*view, index);
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPos(), tip, view, view->visualRect(index));
    return true;
}

} // namespace velkar::ui
