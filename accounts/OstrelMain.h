#pragma once
// The user manager's main window: the users of Users.xml in a grid with the current user's
// name, password, port, access flags and profiles beside it, and the current user's audio or
// video playlist list below. The logic lives in UserAccounts, PlaylistLists and the playlist
// editor; the handlers here connect them to the controls.

#include "AddUserWizard.h"
#include "PlaylistEditor.h"
#include "PlaylistLists.h"
#include "UserAccounts.h"

#include "AppPaths.h"
#include "MiscUtils.h"
#include "desktop/DatasetTableModel.h"
#include "desktop/Prompts.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableView;
class QTreeWidget;

class TfrmOstrelMain : public QMainWindow {
public:
    TfrmOstrelMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                   QWidget* parent = nullptr);
    ~TfrmOstrelMain() override;

    // Users.
    QTableView* DBGrid1;
    QLineEdit* DBEdit2; // "User Name"
    QLineEdit* DBEdit3; // "Password"
    QSpinBox* JvDBseDevicePort;
    QCheckBox* DBCheckBox1; // "Active"
    QLineEdit* DBEdit1;     // "User ID", hidden
    std::array<QCheckBox*, 8> cbAccess; // "Security Access", in the order of kAccessBoxes
    QComboBox* dbcbAudioProfiles;
    QComboBox* dbcbVideoProfiles;
    QLineEdit* dbeCustomAudio;
    QLineEdit* dbeCustomVideo;
    QPushButton* bbCustomAudio;
    QPushButton* bbCustomVideo;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* bbHelp;
    QPushButton* btnClose;

    // Playlists.
    QTabBar* tcPlaylist;
    QTreeWidget* lvPlayList;
    QPushButton* btnAddPlayList;
    QPushButton* btnEditPlayList;
    QPushButton* btnCreatePlayList;
    QPushButton* btnDeletePlayList;

    QMenu* pmApp;
    QMenu* miSkins1;
    QAction* miAddUser1;
    QAction* miHelp1;
    QAction* miAbout1;
    QAction* miExit1;

    // Fields.
    std::int32_t NextPort = 0;
    int PlaylistKind = AudioPlaylistKind;
    std::string CurrentUser;

    // Test seams: how the wizard and the editor are shown, and the folder picker.
    std::function<int(QDialog&)> FShowModal;
    std::function<bool(std::string&, bool&)> FSelectFolder;

    UserAccounts& Users() noexcept { return FUsers; }
    platform::desktop::DatasetTableModel& GridModel() noexcept { return *FModel; }
    const std::vector<PlaylistListEntry>& PlaylistEntries() const noexcept { return FPlaylists; }
    PlaylistSortState& SortState() noexcept { return FSortState; }

    // Handlers.
    void FormCreate();
    void FormClose(bool& canClose);
    void FormHelp();
    void cdsUserAfterScroll();
    void btnAddClick();
    void btnDeleteClick();
    void btnSaveClick();
    void bbHelpClick();
    void btnCloseClick();
    void bbCustomAudioClick();
    void bbCustomVideoClick();
    void tcPlaylistChange(int index);
    void lvPlayListChange();
    void btnAddPlayListClick();
    void btnEditPlayListClick();
    void btnCreatePlayListClick();
    void btnDeletePlayListClick();
    void miAbout1Click();
    void PopupMenuItemsClick(QAction* item);
    // A click on another grid row: the pending edit is posted first; a refused edit keeps the
    // row current.
    void DBGrid1RowChange(int row);

    // Routines.
    void LoadPlaylistList();
    void SavePlaylistList();
    bool CreateUserFolder();
    // Lists one more playlist file and writes the list.
    void AppendPlaylist(const std::string& path);
    // The selected playlist entry's index, or -1.
    int SelectedPlaylist() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildUserControls();
    QWidget* BuildPlaylistControls();
    void BuildMenus();
    void ConnectEditors();
    void Guarded(const std::function<void()>& handler);
    // Whatever a control changes goes to the current row's edit.
    void Edited(const std::function<void()>& change);
    void FillControls();
    void RefreshGrid();
    void ChooseCustomProfile(bool video);
    void ShowError(const std::string& text);
    bool HasUsers();
    PlaylistEditorContext EditorContext();

    platform::desktop::Prompts& FPrompts;
    ProgramPaths FPaths;
    UserAccounts FUsers;
    platform::desktop::DatasetTableModel* FModel;
    TSkinData FSkin;
    PlaylistSortState FSortState;
    std::vector<PlaylistListEntry> FPlaylists;
    bool FFilling = false;
    bool FSyncingGrid = false;
};
