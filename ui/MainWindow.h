#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "insert/CubeRecordShape.h"
#include "session/EditSession.h"
#include "ui/FileEdit.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QListView;
class QMenu;
class QScrollArea;

namespace velkar {
struct CubeRecordBox;
}

namespace velkar::ui {

class AboutPanel;
class BlankedRecordsWindow;
class EditMenu;
class CodePageMenu;
class CubeEditPanel;
class CubePanel;
class FileInfoPanel;
class FindPanel;
class GridMapWindow;
class HistoryWindow;
class ObjectListModel;
class ReloadBar;
class StretchingArea;
class UserDialogs;

// The window's caption; an open file's name comes before it.
inline const QString kCaption = QStringLiteral("Velkar - lite 1.0 - english version");

// What a result list's button does to the selected entry's record.
enum class ClipAction { Delete, Restore };

// The editor's one window: the object list, the status line, the menus and
// the four panels, and every command they run. It is a view of an edit
// session, which holds the open file, its code page, the last search and the
// journal of blanked records, and runs the commands. The window, its regions
// and its menus carry the layout's names as object names (`Form1`, `List1`,
// `LabelP`, `opentree`, `tree`, `poiskk`, `kubp`, `avt` ...).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `dialogs` and `fs` are the seams for tests; null means the real ones.
    explicit MainWindow(UserDialogs* dialogs = nullptr, FileSystem* fs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Puts x and z into the find panel's boxes, shows the panel if it is
    // hidden (without emptying it afterwards) and runs the search.
    void findAtPoint(float x, float z);
    // Opens `path` as "Open tree.klz" does once its dialog answered; a refused
    // file is told through the dialogs and changes nothing in the window.
    void openFile(const QString& path);
    // True while the window offers to reload a file that another program changed.
    bool offersReload() const;
    // The window's size before the user resizes it: the layout's, with the menu bar.
    QSize defaultSize() const;
    // Takes the size, place and open panels remembered from the last run (or
    // the default size, centred), fitted onto the screen; call before show().
    void restoreLayout();

    // The open file's state; null before the first successful open.
    const CollisionFile* collisionFile() const { return session_.file(); }
    // The cell of the last search; nothing before one, after a reset of the
    // find panel, or when the point lay in no cell.
    std::optional<std::int32_t> lastSearchCell() const { return session_.lastSearchCell(); }
    // The grid map window; null until "Grid map" is chosen and after the map is closed.
    GridMapWindow* gridMap() const;
    // While fileChanged is emitted for a delete, restore, insertion or
    // size-limit save: what it changed. Nothing for an open or a reload,
    // after which every display reads the file again.
    const std::optional<FileEdit>& edit() const { return edit_; }
    // The code page that the open file's names are shown and written in, and
    // where it came from; meaningless before the first open.
    const CodePageChoice& codePage() const { return session_.codePage(); }
    // The records blanked in the open file during this run, with their old bytes.
    const BlankedRecordJournal& journal() const { return session_.journal(); }
    // The edit session that the window shows.
    const EditSession& session() const { return session_; }
    // The "Blanked records" window; null until it was first chosen.
    BlankedRecordsWindow* blankedRecordsWindow() const { return blankedWindow_; }
    // The "History" window; null until it was first chosen.
    HistoryWindow* historyWindow() const { return historyWindow_; }
    // The "Change Cube" panel.
    CubeEditPanel* cubeEditPanel() const;

signals:
    // After every successful open, insertion, delete, restore and size-limit save.
    void fileChanged();
    // After every search that ran.
    void searchDone();

public slots:
    // Menu commands.
    // "Open tree.klz": asks for a file and loads it; a refused file leaves the open one current.
    void openFileFromDialog();
    // "Reload": reads the open file again as it is on disk now, keeping the
    // find panel's point and searching there again when it had searched.
    void reloadFile();
    // "Finding collisions": shows the find panel, emptied.
    void showFindPanel();
    // "Grid map": shows the map window beside this one, following the open file.
    void showGridMap();
    // "Blanked records": shows the window that lists and restores them.
    void showBlankedRecords();
    // Edit > "History": shows the window that lists the open file's edits and moves among them.
    void showHistoryWindow();
    // "Simple cube": shows the cube panel with its inputs reset, the material kept.
    void showCubePanel();
    // "About...": shows the About panel.
    void showAboutPanel();
    // "File information": shows the file information panel.
    void showFileInfoPanel();
    // The panels' close images.
    void closeFileInfoPanel();
    void closeAboutPanel();
    void closeFindPanel(); // also empties it
    void closeCubePanel();
    // Edit > "Change cube...": shows the "Change Cube" panel, choosing the
    // entry selected in the Cube list of the find panel when there is one.
    void showCubeEditPanel();
    void closeCubeEditPanel();
    // Fills the "Change Cube" panel with Cube record `record` (from 0) and
    // shows it; false, told and with nothing changed, when there is no such
    // record, it is blank, or the file cannot be read.
    bool chooseCubeRecord(std::int32_t record);
    // "Choose": the record typed into the panel's Record box.
    void chooseTypedCubeRecord();
    // The Cube list's "Change cube...": the record of its selected entry.
    void chooseCubeFromFindResult();
    // "CHANGE CUBE": gives the chosen record the panel's centre, extents and material.
    void changeChosenCube();
    // "REMOVE CUBE" and Edit > "Remove cube...": after the user confirms,
    // removes the panel's chosen record, or else the Cube list's selected one.
    void removeChosenCube();
    // The Cube list's "Remove cube...": the record of its selected entry.
    void removeCubeFromFindResult();
    // Buttons inside the panels.
    // "Find": searches at the point typed into the find panel.
    void findAtTypedPoint();
    // "Сохранить": writes the typed size limit into the file.
    void saveSizeLimit();
    // "CREATE CUBE": inserts the cube described by the cube panel.
    void insertCube();
    // The twelve "Delete collision" / "Undo delete" buttons, by their list's kind.
    void applyClipAction(layout::CollisionKind kind, ClipAction action);
    // The "Blanked records" window's "Restore" on its line `row`.
    void restoreBlankedRecord(int row);
    // File > Code page, or a new file: chooses the page and shows the names in it.
    void applyCodePage();

protected:
    // A collision file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Remembers the size, place and open panels for the next run.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildRegions();
    void buildMenus();
    void buildEditMenu();
    // Undoes the last `steps` edits of the open file's history, or redoes the next ones.
    void moveInHistory(bool redo, std::size_t steps = 1);
    void buildKeys();
    void fillRecentMenu();
    void fillLanguageMenu();
    // Loads `path`; on success it becomes the open file. Tells a refusal under `title`.
    bool load(const QString& path, const QString& title);
    // Follows the open file on disk: after a rename replaced it, and to tell another program's changes.
    void watchOpenFile();
    void openFileChangedOnDisk();
    void setReloadOffered(bool offered);
    // Shows `text` as the line about the last command in the status strip.
    void say(const QString& text);
    // Tells that `what` did not happen because of `e`: plain words first,
    // `e`'s text as the details; offers a reload when another program changed the file.
    void refuse(const QString& title, const QString& what, const std::exception& e);
    QString openFileName() const;
    void setUpStartState();
    // Empties the find panel's lists and forgets the last search; the typed
    // point goes back to 0 unless `keepPoint`.
    void resetFindPanel(bool keepPoint = false);
    void showFindPanelWithoutReset();
    // Refreshes every display of the session's new file; lets go of the state it replaced.
    void showOpenedFile(OpenedFile opened);
    // Shows the code page that the session reads the names in.
    void showCodePage();
    // Puts the code page at the right end of the path's line.
    void placeCodePageLabel();
    // Shows the panels that were open when the window last closed, once a file is open.
    void reopenRememberedPanels();
    void selectLastObject();
    void showSearchResult();
    void saySearchResult();
    void tellSearchOmissions();
    // Emits fileChanged with edit() telling what `edit` changed.
    void emitFileChanged(const FileEdit& edit);
    // "1 cell", "2 cells": a number of grid cells for a message.
    static QString cellsText(std::size_t count);
    // Selects the name of the cube the map picked and describes it there.
    void showPickedCube(std::int32_t record, const CubeRecordBox& box);
    // For a cube whose footprint meets no cell, asks whether to write it so,
    // clipped to the grid, or not at all; the footprint rule to insert with,
    // nothing when the user cancelled.
    std::optional<OutsideGrid> askOutsideGrid(const CubeInput& input, const QString& name);
    void buildCubeEditPanel(QWidget* workArea);
    // The "Change cube..." and "Remove cube..." entries of the Edit menu.
    void buildCubeEditCommands();
    void openCubeEditPanel();
    // Cube record `record` as a change or removal would start from it;
    // nothing, told under `title`, when it cannot be.
    std::optional<CubeRecordShape> readCubeRecord(std::int32_t record, const QString& title);
    // The record of the Cube list's selected entry; nothing, told under `title`, when none names one.
    std::optional<std::int32_t> selectedCubeResult(const QString& title);
    void removeCubeRecord(std::int32_t record);
    // Tells that a change or removal failed: `what` happened instead, and why.
    void tellCubeEditFailure(const QString& title, const QString& what, const std::exception& e);
    // Moves the focus from a box of the "Change Cube" panel to `to`.
    void leaveCubeEditBoxes(QWidget* to);
    // Follows a new state of the file in the "Change Cube" panel and the Edit menu's cube entries.
    void followCubeEdit();
    // The name of object `objectIndex` as the list shows it; empty when there is none.
    QString cubeName(std::int32_t objectIndex) const;
    // Puts the new map window beside this one, or over its right part when the screen has no room.
    void placeGridMap();
    // Tells what the journal did for a new state of the file: started over,
    // or dropped what changed (told once).
    void showJournalFollow(const JournalFollow& follow);
    void showJournal();
    // Writes back the journal's bytes of the record; nothing when refused (told).
    std::optional<RecordEdit> restoreFromJournal(layout::CollisionKind kind, std::uint32_t recordOffset,
                                                 const QString& title);

    UserDialogs* dialogs_;
    std::unique_ptr<UserDialogs> ownDialogs_;
    EditSession session_;

    QMenu* fileMenu_;
    QMenu* findMenu_;
    EditMenu* editMenu_;
    QMenu* createMenu_;
    QMenu* recentMenu_;
    QMenu* languageMenu_;
    QAction* openAction_;
    QAction* reloadAction_;
    QAction* quitAction_;
    QAction* fileInfoAction_;
    QAction* findAction_;
    QAction* gridMapAction_;
    QAction* blankedAction_;
    CodePageMenu* codePageMenu_;
    QAction* cubeAction_;
    QAction* aboutAction_;

    QListView* objectList_;
    ObjectListModel* objectNames_;
    StretchingArea* client_;
    QScrollArea* scroller_;
    StretchingArea* statusArea_;
    QWidget* statusStrip_;
    QLabel* pathLabel_;
    QLabel* statusMessage_;
    ReloadBar* reloadBar_;
    QStringList panelsToReopen_; // by object name, until the first file is open
    QFileSystemWatcher* watcher_;
    QString openPath_; // as the user gave it
    QLabel* codePageLabel_;
    AboutPanel* aboutPanel_;
    FindPanel* findPanel_;
    CubePanel* cubePanel_;
    CubeEditPanel* cubeEditPanel_ = nullptr;
    QAction* changeCubeAction_ = nullptr;
    QAction* removeCubeAction_ = nullptr;
    FileInfoPanel* fileInfoPanel_;
    QPointer<GridMapWindow> gridMap_;
    std::optional<FileEdit> edit_;
    BlankedRecordsWindow* blankedWindow_ = nullptr;
    HistoryWindow* historyWindow_ = nullptr;
};

} // namespace velkar::ui
