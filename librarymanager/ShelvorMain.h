#pragma once
// The main window of the library manager: the three catalogues in a grid, their search, sort
// and editing, the scan and removal commands, and the player bar with its preview area.

#include "AppPaths.h"
#include "CursorHider.h"
#include "LibraryCatalogue.h"
#include "LibraryTableModel.h"
#include "MiscUtils.h"
#include "PlaybackControl.h"
#include "RemoveMissing.h"
#include "ScanProgressDialog.h"
#include "ScreenSaverInhibitor.h"
#include "SearchPC.h"
#include "TitleSort.h"

#include "desktop/Prompts.h"
#include "media/Player.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTableView;
class QTimer;
class QTreeWidget;

class TfrmShelvorMain : public QMainWindow, private PreviewPanels {
public:
    TfrmShelvorMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                    std::unique_ptr<platform::media::Player> player, QWidget* parent = nullptr);
    ~TfrmShelvorMain() override;

    // Controls.
    QLineEdit* eFind;
    QPushButton* bbFind;
    QPushButton* BitBtn3; // "Clear"
    QPushButton* BitBtn2; // "Folders", never visible
    QTreeWidget* tvMedia;
    QTableView* dbgLib;
    QLabel* stRecordCount;
    QSplitter* Splitter2; // grid | preview
    QScrollArea* ScrollBox1;
    QWidget* Panel2; // video
    QLabel* Image1;
    QSlider* DSTrackBar1;
    QSlider* SoundLevel;
    QPushButton* bbPrior;
    QPushButton* bbPlay;
    QPushButton* BitBtn8; // "Pause"
    QPushButton* BitBtn7; // "Stop"
    QPushButton* bbNext;

    QMenu* miSkins;   // main menu, hidden
    QMenu* pmSkins;   // window popup
    QMenu* pmLib;     // grid popup
    QMenu* pmApp;     // window popup
    QAction* miSearchComputer1;
    QAction* miAddFile1;
    QAction* miFileTypes1;
    QAction* miRemoveAll1;
    QAction* miRemoveMissing1;
    QAction* miDelete1;
    QAction* miEditCategory1;
    QAction* miMedialLibHelp;
    QAction* miAbout;
    QAction* miExit;

    // Fields.
    bool FLoading = true;
    int FSelectAnchor = 0;
    TitleSort FSort;

    // Test seams: the progress windows and how the modal "Search Computer" dialog is shown.
    ScanProgressFactory FRemovalProgressFactory = CreateRemovalProgress;
    ScanProgressFactory FScanProgressFactory = CreateDefaultScanProgress;
    std::function<void(QDialog&)> FShowModal;
    // The session bus the screen saver is held off through (the desktop's own by default).
    void UseScreenSaverBus(const QDBusConnection& bus);

    const CursorHider& VideoCursor() const noexcept { return *FVideoCursor; }
    bool ScreenSaverHeldOff() const noexcept { return FScreenSaver && FScreenSaver->HeldOff(); }

    platform::data::Dataset& cdsLib() noexcept { return FLibrary.Data(); }
    LibraryCatalogue& Library() noexcept { return FLibrary; }
    LibraryTableModel& GridModel() noexcept { return *FModel; }
    platform::media::Player& MediaPlayer() noexcept { return *FPlayer; }
    PlaybackControl& Playback() noexcept { return FPlayback; }
    // The media kind of the selected tree node; -1 without one.
    int SelectedKind() const;
    void SelectKind(int fileKind);
    // The record numbers of the selected grid rows, in selection order.
    std::vector<int> SelectedRecNos() const;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void FormHelp();
    void tvMediaChange();
    void bbFindClick();
    void BitBtn3Click();
    void BitBtn2Click();
    void dbgLibTitleClick(int column);
    void dbgLibMouseUp(Qt::KeyboardModifiers shift);
    // Delete (or Ctrl+Delete) in the grid: the current row, once the user confirms.
    void dbgLibKeyDelete();
    void cdsLibAfterScroll();
    void miSearchComputer1Click();
    void miAddFile1Click();
    void miFileTypes1Click();
    void miRemoveAll1Click();
    void miDelete1Click();
    void miRemoveMissing1Click();
    void miEditCategory1Click();
    void miMedialLibHelpClick();
    void miAboutClick();
    void bbCloseClick();
    void PopupMenuItemsClick(QAction* item);

    // Player bar and grid (the logic lives in PlaybackControl).
    void bbPlayClick();
    void BitBtn8Click();
    void BitBtn7Click();
    void bbPriorClick();
    void bbNextClick();
    void dbgLibDblClick();
    void dbgLibCellClick();
    void FilterGraph1GraphComplete();
    void SoundLevelChange(int value);

    // Routines.
    void SaveLibrary();
    void SetupFieldLabels();
    void SetBrowseMode(bool readOnly);
    void LoadSelectedLibrary();
    void AutoSizeColumns();
    std::string BuildOpenFilter() const;
    void PlayFile(const std::string& storedPath);
    void ShowImage(const std::string& storedPath) override;
    void ShowVideoPanel() override;
    void HideVideoPanel() override;
    void ShowImagePanel();
    // The preview box's scroll bars: for a picture as needed, never around the video panel.
    void SetPreviewScrollBars(Qt::ScrollBarPolicy policy);

    // What the search dialog's "Search" runs: the folder scanner over the request.
    void RunFolderSearch(const SearchRequest& request);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectHandlers();
    void ShowVolume(int volume) override;
    void CursorMoved() override;
    void Guarded(const std::function<void()>& handler);
    void SaveAfterFailure(std::exception_ptr failure);
    // After the rows changed elsewhere: the grid shows them again, on the cursor's row.
    void RefreshGrid();
    void SyncGridToCursor();
    // Whether an editor is open on a cell of the grid.
    bool GridEditorOpen() const;
    // After an edit was written: the cursor goes back to the row the player moved it to while
    // the editor was open (writing the cell moved it to the edited row).
    void ReturnCursorToPlayer();
    // After an editor closed: the grid shows the row the player moved to while it was open.
    void GridCatchesUpAfterEdit();
    int FirstShownColumn() const;
    void UpdateSeekBar();
    // While a video plays in the panel the screen saver is held off.
    void UpdateScreenSaver();
    std::vector<std::uint64_t> SelectedBookmarks() const;

    platform::desktop::Prompts& FPrompts;
    ProgramPaths FPaths;
    LibraryCatalogue FLibrary;
    LibraryTableModel* FModel;
    std::unique_ptr<platform::media::Player> FPlayer;
    PlaybackControl FPlayback;
    TSkinData FSkin;
    QTimer* FPlayerTimer;
    CursorHider* FVideoCursor;
    std::unique_ptr<ScreenSaverInhibitor> FScreenSaver; // made when a video first plays
    bool FShown = false;
    bool FSyncingGrid = false;
    // The cursor's row (the player's) while the grid waits for an open editor to close.
    std::optional<std::uint64_t> FCursorAfterEdit;
    bool FSeeking = false;
    int FOpenKind = -1; // the kind whose catalogue was opened last
};
