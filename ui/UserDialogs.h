#pragma once
#include <optional>

#include <QString>

class QWidget;

namespace velkar::ui {

// What the window asks of the user through modal dialogs; tests replace it.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The collision file the user picks (title "Open Tree.klz", one filter
    // "(Tree.klz)" for *.klz, existing files only); nothing when cancelled.
    virtual std::optional<QString> askOpenPath() = 0;
    // Tells the user something went wrong or was refused.
    virtual void tell(const QString& title, const QString& message) = 0;
};

// The platform's file-open dialog and warning message boxes, over `parent`.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QString> askOpenPath() override;
    void tell(const QString& title, const QString& message) override;

private:
    QWidget* parent_;
};

} // namespace velkar::ui
