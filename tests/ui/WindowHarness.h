#pragma once
// Drives the editor window in tests: dialogs that answer from the test, a
// file system whose writes can be made to fail, and a snapshot of everything
// the window shows, to prove that a refused command changed nothing.
#include <cerrno>
#include <optional>
#include <string>

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "storage/FileSystem.h"
#include "ui/MainWindow.h"
#include "ui/UserDialogs.h"

namespace velkar::test {

class FakeDialogs : public ui::UserDialogs {
public:
    std::optional<QString> nextPath; // what the open dialog answers; nothing is a cancel
    QStringList titles, messages;    // every message told, in order
    int asked = 0;
    QString askedIn;           // the folder the open dialog last started in
    bool chooseReload = false; // the answer to an offer to reload
    int reloadOffers = 0;
    QStringList questions; // every question asked (no-cell and confirm), in order
    ui::NoCellAnswer noCellAnswer = ui::NoCellAnswer::CreateAnyway;
    bool offeredClip = false; // whether the last no-cell question offered to clip
    bool confirmAnswer = true;

    std::optional<QString> askOpenPath(const QString& folder) override {
        ++asked;
        askedIn = folder;
        return nextPath;
    }
    bool offerReload(const QString& title, const QString& message, const QString& details) override {
        ++reloadOffers;
        explain(title, message, details);
        return chooseReload;
    }
    ui::NoCellAnswer askNoCells(const QString&, const QString& message, bool canClip) override {
        questions << message;
        offeredClip = canClip;
        return noCellAnswer;
    }
    bool confirm(const QString&, const QString& message) override {
        questions << message;
        return confirmAnswer;
    }
    void tell(const QString& title, const QString& message) override {
        titles << title;
        messages << message;
    }
};

// The real file system, except that every write fails while failWrites is set.
class WriteFailingFileSystem : public FileSystem {
public:
    bool failWrites = false;
    ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset) override {
        if (failWrites) {
            errno = EIO;
            return -1;
        }
        return FileSystem::pwrite(fd, buffer, length, offset);
    }
};

// The child of `root` with this objectName; the test stops when there is none.
template <typename T>
T* Child(const QObject& root, const char* name) {
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("the window has no %s", name);
    return child;
}

// Keeps the window's settings (recent files, language, code page) away from
// the user's own, in a folder of this test run.
inline void KeepSettingsApart() {
    static const bool once = [] {
        QCoreApplication::setOrganizationName(QStringLiteral("VelkarTests"));
        QCoreApplication::setApplicationName(QStringLiteral("velkar-tests"));
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)once;
}

// KeepSettingsApart, starting from empty settings.
inline void UseTestSettings() {
    KeepSettingsApart();
    QSettings().clear();
}

// Settings apart from the user's, kept from one window to the next.
struct TestSettings {
    TestSettings() { KeepSettingsApart(); }
};

struct WindowHarness {
    TestSettings settings;
    FakeDialogs dialogs;
    WriteFailingFileSystem fs;
    ui::MainWindow window{&dialogs, &fs};

    // Starts from empty settings unless `keepSettings`, which stands for a later run.
    explicit WindowHarness(bool keepSettings = false) {
        if (!keepSettings) UseTestSettings();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("the window was not exposed");
    }

    QAction* action(const char* name) const { return Child<QAction>(window, name); }
    QMenu* menu(const char* name) const { return Child<QMenu>(window, name); }
    QWidget* widget(const char* name) const { return Child<QWidget>(window, name); }
    QLineEdit* box(const char* name) const { return Child<QLineEdit>(window, name); }
    QListWidget* list(const char* name) const { return Child<QListWidget>(window, name); }
    QListView* objects() const { return Child<QListView>(window, "List1"); }
    QComboBox* materials() const { return Child<QComboBox>(window, "svoystvo"); }
    QProgressBar* progress() const { return Child<QProgressBar>(window, "ProgressBar1"); }
    QString labelText(const char* name) const { return Child<QLabel>(window, name)->text(); }

    // "File" > "Open tree.klz", answering the dialog with `path`.
    void open(const std::string& path) {
        dialogs.nextPath = QString::fromStdString(path);
        action("tree")->trigger();
    }
    void click(const char* name) { QTest::mouseClick(widget(name), Qt::LeftButton); }
    void type(const char* name, const QString& text) {
        QLineEdit* edit = box(name);
        edit->selectAll();
        edit->del();
        // Key clicks carry Latin-1 only; other text is put in as an input method would.
        bool latin1 = true;
        for (QChar c : text) latin1 = latin1 && c.unicode() < 0x100;
        if (latin1) QTest::keyClicks(edit, text);
        else edit->insert(text);
    }

    // The names that List1 shows, in order.
    QStringList objectNames() const {
        QStringList names;
        const QAbstractItemModel* model = objects()->model();
        for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
        return names;
    }
    // The row selected in List1, or -1.
    int selectedObject() const {
        const QModelIndexList rows = objects()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

    // Everything the window shows that a command could change.
    QStringList snapshot() const {
        QStringList lines;
        for (const char* name : {"opentree", "f", "newf"})
            lines << QStringLiteral("%1 enabled %2").arg(name).arg(menu(name)->menuAction()->isEnabled());
        lines << QStringLiteral("fileinfo enabled %1").arg(action("fileinfo")->isEnabled());
        for (const char* name : {"pro", "Frame6", "frkub", "Frame01"})
            lines << QStringLiteral("%1 visible %2").arg(name).arg(widget(name)->isVisible());
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (!label->objectName().isEmpty()) lines << label->objectName() + " = " + label->text();
        for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
            if (!edit->objectName().isEmpty()) lines << edit->objectName() + " = " + edit->text();
        for (const QListWidget* results : window.findChildren<QListWidget*>()) {
            lines << results->objectName() + " current " + QString::number(results->currentRow());
            for (int row = 0; row < results->count(); ++row)
                lines << results->objectName() + ": " + results->item(row)->text();
        }
        lines << QStringLiteral("List1 selected %1").arg(selectedObject());
        for (const QString& name : objectNames()) lines << "List1: " + name;
        lines << QStringLiteral("svoystvo %1 %2").arg(materials()->currentIndex()).arg(materials()->currentText());
        lines << QStringLiteral("progress %1 of %2").arg(progress()->value()).arg(progress()->maximum());
        return lines;
    }
};

} // namespace velkar::test
