#pragma once
#include <string>

#include <QMenu>

class QActionGroup;

namespace velkar::ui {

// The "Code page" menu: "Automatic" and the six code pages that names can be
// read and written in, one of them checked. The choice is remembered in the
// application's settings and comes back at the next start.
class CodePageMenu : public QMenu {
    Q_OBJECT
public:
    explicit CodePageMenu(QWidget* parent);

    // The page asked for: a page name, or kAutomaticCodePage.
    std::string request() const;

signals:
    // After the user checked another entry; the new choice is already stored.
    void requestChanged();

private:
    QActionGroup* group_;
};

} // namespace velkar::ui
