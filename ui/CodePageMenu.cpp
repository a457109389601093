#include "ui/CodePageMenu.h"

#include <QActionGroup>
#include <QSettings>

#include "text/CodePageChoice.h"

namespace velkar::ui {
namespace {

const QString kSettingsKey = QStringLiteral("codePage");

} // namespace

CodePageMenu::CodePageMenu(QWidget* parent) : QMenu(QStringLiteral("Code page"), parent) {
    setObjectName(QStringLiteral("codepage"));
    group_ = new QActionGroup(this);
    const QString stored = QSettings()
                               .value(kSettingsKey,
                                      QString::fromLatin1(kAutomaticCodePage.data(), kAutomaticCodePage.size()))
                               .toString();
    auto add = [this, &stored](const QString& caption, const QString& page) {
        QAction* action = addAction(caption);
        action->setObjectName(QStringLiteral("codepage-") + page);
        action->setData(page);
        action->setCheckable(true);
        action->setChecked(page == stored);
        group_->addAction(action);
    };
    add(QStringLiteral("Automatic"), QString::fromLatin1(kAutomaticCodePage.data(), kAutomaticCodePage.size()));
    addSeparator();
    for (const char* page : kCodePages) add(QString::fromLatin1(page), QString::fromLatin1(page));
    // A stored value this build does not offer falls back to Automatic.
    if (!group_->checkedAction()) group_->actions().front()->setChecked(true);
    connect(group_, &QActionGroup::triggered, this, [this](QAction* action) {
        QSettings().setValue(kSettingsKey, action->data().toString());
        emit requestChanged();
    });
}

std::string CodePageMenu::request() const { return group_->checkedAction()->data().toString().toStdString(); }

} // namespace velkar::ui
