/*
 * Builds an exclusive menu of code pages, each action holding its page name as data. Per-file
 * choices are kept in QSettings as a map from absolute path to page. request reads the checked
 * action's data, and showRequest checks the entry whose data matches. rememberFor and
 * rememberedFor write and read the map, which stores only pages chosen by hand.
 */
#include "ui/CodePageMenu.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QSettings>

#include "text/CodePageChoice.h"

namespace velkar::ui {
namespace {

// The pages chosen by hand, by the absolute path of their file.
const QString kSettingsKey = QStringLiteral("codePageByFile");

const QString kAutomatic = QString::fromLatin1(kAutomaticCodePage.data(), kAutomaticCodePage.size());

// The script whose letters each page holds besides the Latin ones.
QString Script(const QString& page) {
    static const std::pair<const char*, const char*> scripts[] = {
        {"windows-1250", "Central European"}, {"windows-1251", "Cyrillic"},
        {"windows-1252", "Western European"}, {"windows-1253", "Greek"},
        {"windows-1254", "Turkish"},          {"windows-1257", "Baltic"}};
    for (const auto& [name, script] : scripts)
        if (page == QLatin1String(name)) return QString::fromLatin1(script);
    return {};
}

// Made absolute, so one file opened by a relative path and by a full path shares one entry.
QString Key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

} // namespace

CodePageMenu::CodePageMenu(QWidget* parent) : QMenu(tr("&Code page"), parent) {
    setObjectName(QStringLiteral("codepage"));
    group_ = new QActionGroup(this);
    auto add = [this](const QString& caption, const QString& page) {
        QAction* action = addAction(caption);
        action->setObjectName(QStringLiteral("codepage-") + page);
        action->setData(page);
        action->setCheckable(true);
        group_->addAction(action);
    };
    add(tr("&Automatic"), kAutomatic);
    addSeparator();
    for (const char* page : kCodePages) {
        const QString name = QString::fromLatin1(page);
        // The last digit tells the pages apart: it is the access key.
        QString caption = name;
        // e.g. "windows-1251" becomes "windows-125&1", so the key 1 picks it.
        caption.insert(caption.size() - 1, u'&');
        const QString script = Script(name);
        add(script.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, script), name);
    }
    // The first action added is Automatic; checking it here means request() finds a checked action
    // from the start.
    group_->actions().front()->setChecked(true);
    connect(group_, &QActionGroup::triggered, this, [this] { emit requestChanged(); });
}

std::string CodePageMenu::request() const { return group_->checkedAction()->data().toString().toStdString(); }

std::string CodePageMenu::rememberedFor(const QString& path) {
    const QVariantMap chosen = QSettings().value(kSettingsKey).toMap();
    // A path that was never stored yields Automatic.
    return chosen.value(Key(path), kAutomatic).toString().toStdString();
}

void CodePageMenu::showRequest(const std::string& request) {
    const QString page = QString::fromStdString(request);
    for (QAction* action : group_->actions())
        if (action->data().toString() == page) {
            action->setChecked(true);
            return;
        }
    // When no data matched, Automatic is checked instead; setChecked emits no triggered, so
    // requestChanged is not sent.
    group_->actions().front()->setChecked(true);
}

void CodePageMenu::rememberFor(const QString& path) const {
    QSettings settings;
    QVariantMap chosen = settings.value(kSettingsKey).toMap();
    const QString page = QString::fromStdString(request());
    // Removing the key for Automatic keeps the map to pages picked by hand.
    if (page == kAutomatic) chosen.remove(Key(path));
    else chosen.insert(Key(path), page);
    settings.setValue(kSettingsKey, chosen);
}

} // namespace velkar::ui
