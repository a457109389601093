#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include <QMainWindow>

#include "model/CollisionFile.h"
#include "model/FileSystem.h"
#include "search/CollisionSearch.h"

class QAction;
class QLabel;
class QListView;
class QMenu;

namespace velkar::ui {

class AboutPanel;
class CubePanel;
class FileInfoPanel;
class FindPanel;
class GridMapWindow;
class ObjectListModel;
class UserDialogs;

// What a result list's button does to the selected entry's record.
enum class ClipAction { Delete, Restore };

// The editor's one window, `Form1`: the object list, the status line, the
// menus and the four panels, and every command they run. It owns the open
// file's state and the last search's results.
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

    // The open file's state; null before the first successful open.
    const CollisionFile* collisionFile() const { return file_.get(); }
    // The cell of the last search; nothing before one, after a reset of the
    // find panel, or when the point lay in no cell.
    std::optional<std::int32_t> lastSearchCell() const;
    // The grid map window; null until "Grid map" was first chosen.
    GridMapWindow* gridMap() const { return gridMap_; }

signals:
    // After every successful open, insertion, delete, restore and size-limit save.
    void fileChanged();
    // After every search that ran.
    void searchDone();

public slots:
    // Menu commands.
    void tree_Click();
    void poiskk_Click();
    // "Grid map": shows the map window beside this one, following the open file.
    void gridMap_Click();
    void kubp_Click();
    void avt_Click();
    void ShowFileInfoPanel();
    // Close images.
    void Image2_Click();
    void Image3_Click();
    void Image4_Click();
    void Image6_Click();
    // Buttons inside the panels.
    void Command1_Click();
    void Command24_Click();
    void Command34_Click();
    // The twelve "Delete collision" / "Undo delete" buttons, by their list's kind.
    void ClipButton_Click(layout::CollisionKind kind, ClipAction action);

private:
    void BuildRegions();
    void BuildMenus();
    void Form_Load();
    void ResetFindPanel();
    void ShowFindPanelWithoutReset();
    // Makes `loaded` the open file and refreshes every display of it.
    void TakeLoadedFile(std::unique_ptr<CollisionFile> loaded);
    void SelectLastObject();
    void ShowSearchResult();
    void TellSearchOmissions();

    UserDialogs* dialogs_;
    std::unique_ptr<UserDialogs> ownDialogs_;
    FileSystem* fs_;

    std::unique_ptr<CollisionFile> file_;
    SearchResult search_;
    bool searched_ = false;

    QMenu* opentree_;
    QMenu* f_;
    QMenu* newf_;
    QAction* tree_;
    QAction* fileInfo_;
    QAction* poiskk_;
    QAction* gridMapAction_;
    QAction* kubp_;
    QAction* avt_;

    QListView* List1_;
    ObjectListModel* names_;
    QLabel* LabelP_;
    AboutPanel* pro_;
    FindPanel* Frame6_;
    CubePanel* frkub_;
    FileInfoPanel* Frame01_;
    GridMapWindow* gridMap_ = nullptr;
};

} // namespace velkar::ui
