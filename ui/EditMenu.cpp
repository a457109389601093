#include "ui/EditMenu.h"

#include <QAction>

#include "session/EditSession.h"

namespace velkar::ui {
namespace {

// Shows the offer on `action`: "Undo Blank Cube record 62", disabled with
// the reason as its tip when it cannot go ahead, or the bare `verb` when
// there is nothing to do.
void ShowOffer(QAction* action, const QString& verb, const HistoryOffer& offer) {
    if (!offer.entry) {
        action->setText(verb);
        action->setEnabled(false);
        action->setToolTip({});
        action->setStatusTip({});
        return;
    }
    // An "&" in a name would otherwise mark an access key.
    action->setText(verb + u' ' + QString::fromStdString(offer.entry->what).replace(u'&', QStringLiteral("&&")));
    action->setEnabled(!offer.refusal);
    const QString why = offer.refusal ? QString::fromStdString(*offer.refusal) : QString();
    action->setToolTip(why);
    action->setStatusTip(why);
}

} // namespace

EditMenu::EditMenu(QWidget* parent) : QMenu(tr("&Edit"), parent) {
    setObjectName(QStringLiteral("edit"));
    setToolTipsVisible(true);
    undo_ = addAction(tr("&Undo"), this, &EditMenu::undoRequested);
    undo_->setObjectName(QStringLiteral("undo"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = addAction(tr("&Redo"), this, &EditMenu::redoRequested);
    redo_->setObjectName(QStringLiteral("redo"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    addSeparator();
    history_ = addAction(tr("&History..."), this, &EditMenu::historyRequested);
    history_->setObjectName(QStringLiteral("history"));
}

void EditMenu::follow(const EditSession& session) {
    if (!session.isOpen()) {
        ShowOffer(undo_, tr("&Undo"), {});
        ShowOffer(redo_, tr("&Redo"), {});
        return;
    }
    std::optional<std::string> warning;
    const EditHistory history = session.history(warning);
    ShowOffer(undo_, tr("&Undo"), session.nextMove(history, false));
    ShowOffer(redo_, tr("&Redo"), session.nextMove(history, true));
}

} // namespace velkar::ui
