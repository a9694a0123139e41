#pragma once
// The playlist editor: one PLS or M3U playlist as a list of files, changed by adding files or
// a folder's media files, removing, moving, dragging and sorting. Every change is written to
// the playlist at once; there is no separate save.

#include "PlaylistRows.h"

#include "AppPaths.h"
#include "desktop/Prompts.h"

#include <QDialog>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QPushButton;

// What EditPlaylist returns: the list holds entries, or it is empty (E_FAIL).
inline constexpr std::int32_t kPlaylistHasEntries = 0;
inline constexpr std::int32_t kPlaylistEmpty = static_cast<std::int32_t>(0x80004005u);

// What an editor needs of the program that opens it.
struct PlaylistEditorContext {
    platform::desktop::Prompts& Prompts;
    const ProgramPaths& Paths;          // main.ini with the file types
    PlaylistSortState& SortState;    // shared by the editors of one run
    // Shows a dialog modally and returns its result (tests answer it instead).
    std::function<int(QDialog&)> ShowModal = [](QDialog& dialog) { return dialog.exec(); };
    // The folder picker (the editor's own when empty): a folder and the subfolder flag.
    std::function<bool(std::string& folder, bool& inSubFolders)> SelectFolder;
};

// The list: drags are taken only from itself, and a drop hands the row under the drop point
// (nothing below the last row) to the editor instead of letting Qt move items.
class PlaylistView : public QTreeWidget {
public:
    explicit PlaylistView(QWidget* parent = nullptr);
    std::function<void(std::optional<std::size_t> target)> OnDrop;
    std::function<void()> OnDeleteKey;

    // Drags are accepted from this list only.
    bool AcceptsDragFrom(const QObject* source) const noexcept { return source == this; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool TakeOwnDrag(QDropEvent& event) const;
};

class TfrmPlaylisteditor : public QDialog {
public:
    TfrmPlaylisteditor(PlaylistEditorContext& context, QWidget* parent = nullptr);

    PlaylistView* lvPlayList;
    QPushButton* btnAddFiles;
    QPushButton* btnAddFolder;
    QPushButton* btnDeleteItem;
    QPushButton* btnClose;
    QMenu* pmList;
    QAction* actAddFiles;
    QAction* actAddDirectory;
    QAction* actDeleteItem;
    QAction* miMoveUp1;
    QAction* miMoveDown1;

    int MediaKind = 0;
    std::string PlaylistFile;
    bool IsPls = false;

    const PlaylistRows& Rows() const noexcept { return FRows; }
    // Row flags of the list's selection, and the first selected row.
    std::vector<bool> SelectedRows() const;
    std::optional<std::size_t> FirstSelected() const;
    void SelectRows(const std::vector<std::size_t>& rows);

    void LoadPlaylist();
    void UpdateActions();
    void SavePlaylist();

    void btnAddFilesClick();
    void btnAddFolderClick();
    void actDeleteItemExecute();
    void miMoveUp1Click();
    void miMoveDown1Click();
    void lvPlayListColumnClick(int column);
    void lvPlayListDragDrop(std::optional<std::size_t> target);

private:
    void ShowRows();
    void MoveFirstSelected(bool down);
    void Guarded(const std::function<void()>& handler);
    void AppendWithProgress(const std::vector<std::string>& paths, const char* message);

    PlaylistEditorContext& FContext;
    PlaylistRows FRows;
};

// Opens the editor on `file` (loaded unless it is new) for media `kind`, modally; the result
// tells whether the list held entries when it closed.
std::int32_t EditPlaylist(const std::string& file, bool isNew, int kind,
                          PlaylistEditorContext& context, QWidget* parent = nullptr);
