#pragma once
#include <optional>

#include <QString>

class QWidget;

namespace velkar::ui {

// The answers to "this cube's footprint meets no cell".
enum class NoCellAnswer {
    CreateAnyway, // write it into no cell, as the format's rule says
    ClipToGrid,   // enter it into the cells of the grid that the box does cover
    Cancel,       // write nothing
};

// What the window asks of the user through modal dialogs; tests replace it.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The collision file the user picks (title "Open tree.klz", the filters
    // "(Tree.klz)" for *.klz and "All files", existing files only), starting in `folder`
    // (empty: the working folder); nothing when cancelled.
    virtual std::optional<QString> askOpenPath(const QString& folder) = 0;
    // Tells the user something went wrong or was refused.
    virtual void tell(const QString& title, const QString& message) = 0;
    // Tells `message` with the technical `details` as a part of their own;
    // by default both in one text.
    virtual void explain(const QString& title, const QString& message, const QString& details) {
        tell(title, details.isEmpty() ? message : message + QStringLiteral("\n\nDetails: ") + details);
    }
    // Tells that another program changed the open file and offers to reload
    // it; true when the user chose Reload. By default only tells.
    virtual bool offerReload(const QString& title, const QString& message, const QString& details) {
        explain(title, message, details);
        return false;
    }
    // Asks what to do with a cube whose footprint meets no cell, telling
    // `message`; ClipToGrid is offered only when `canClip`. By default, without
    // asking, today's answer of the format: CreateAnyway.
    virtual NoCellAnswer askNoCells(const QString& title, const QString& message, bool canClip) {
        (void)title, (void)message, (void)canClip;
        return NoCellAnswer::CreateAnyway;
    }
    // Asks to go ahead with what `message` describes; true for Yes. By default, without asking, true.
    virtual bool confirm(const QString& title, const QString& message) {
        (void)title, (void)message;
        return true;
    }
};

// The platform's file-open dialog and warning message boxes, over `parent`.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QString> askOpenPath(const QString& folder) override;
    void tell(const QString& title, const QString& message) override;
    void explain(const QString& title, const QString& message, const QString& details) override;
    bool offerReload(const QString& title, const QString& message, const QString& details) override;
    NoCellAnswer askNoCells(const QString& title, const QString& message, bool canClip) override;
    bool confirm(const QString& title, const QString& message) override;

private:
    QWidget* parent_;
};

} // namespace velkar::ui
