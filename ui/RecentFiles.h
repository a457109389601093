#pragma once
#include <QString>
#include <QStringList>

namespace velkar::ui {

// The files the editor opened lately and the folder it last opened one from,
// kept in the user's settings between runs.
class RecentFiles {
public:
    static constexpr int kMaximum = 8;

    // The recent files, newest first, at most kMaximum; files that no longer
    // exist are kept (the menu shows them disabled).
    static QStringList paths();
    // Puts `path` first, drops an older mention of it and the oldest beyond
    // kMaximum, and remembers its folder as the last used one.
    static void add(const QString& path);
    // The folder of the last opened file; empty before the first.
    static QString lastFolder();
};

} // namespace velkar::ui
