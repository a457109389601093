/*
 * Keeps the recent-file paths and the last folder in QSettings. add reads through paths, so the
 * trimming to kMaximum applies both on reading and on writing.
 */
#include "ui/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace velkar::ui {
namespace {
const QString kPathsKey = QStringLiteral("recentFiles");
const QString kFolderKey = QStringLiteral("lastFolder");
} // namespace

QStringList RecentFiles::paths() {
    QStringList list = QSettings().value(kPathsKey).toStringList();
    // A stored list longer than kMaximum is cut to its newest kMaximum entries.
    if (list.size() > kMaximum) list.resize(kMaximum);
    return list;
}

void RecentFiles::add(const QString& path) {
    // Paths are made absolute first, so one file opened through two relative paths gives a single
    // entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    if (list.size() > kMaximum) list.resize(kMaximum);
    QSettings settings;
    settings.setValue(kPathsKey, list);
    settings.setValue(kFolderKey, QFileInfo(absolute).absolutePath());
}

QString RecentFiles::lastFolder() { return QSettings().value(kFolderKey).toString(); }

} // namespace velkar::ui
