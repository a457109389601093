#pragma once
#include <string>

#include <QMenu>

class QActionGroup;

namespace velkar::ui {

// The "Code page" menu: "Automatic" and the six code pages that names can be
// read and written in, each named with its script, one of them checked. A
// page chosen by hand belongs to the open file: it is remembered for that
// file's path and comes back when the file is opened again; every other file
// opens with Automatic.
class CodePageMenu : public QMenu {
    Q_OBJECT
public:
    explicit CodePageMenu(QWidget* parent);

    // The page checked: a page name, or kAutomaticCodePage.
    std::string request() const;
    // The page remembered for the file at `path`, or kAutomaticCodePage; changes nothing.
    static std::string rememberedFor(const QString& path);
    // Checks `request`'s entry (Automatic for a page this build does not offer).
    void showRequest(const std::string& request);
    // Remembers the checked page for the file at `path`; Automatic forgets the file.
    void rememberFor(const QString& path) const;

signals:
    // After the user checked another entry.
    void requestChanged();

private:
    QActionGroup* group_;
};

} // namespace velkar::ui
