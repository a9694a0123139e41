// The current user's playlist lists: the two tabs, adding, editing, creating and removing
// entries, and the user's folder that holds the list files.
#include "OstrelMain.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>

using platform::desktop::Button;

namespace {

// The name with its extension made ".m3u" (added when it has none); ".M3U" in any case stays.
std::string WithM3uExtension(const std::string& chosen) {
    std::filesystem::path path(chosen);
    if (platform::text::UpperAscii(path.extension().string()) == ".M3U")
        return chosen;
    path.replace_extension(".m3u");
    return path.string();
}

} // namespace

PlaylistEditorContext TfrmOstrelMain::EditorContext() {
    return PlaylistEditorContext{FPrompts, FPaths, FSortState, FShowModal, FSelectFolder};
}

int TfrmOstrelMain::SelectedPlaylist() const {
    const auto rows = lvPlayList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TfrmOstrelMain::LoadPlaylistList() {
    lvPlayList->clear();
    FPlaylists.clear();
    if (!CurrentUser.empty()) {
        FPlaylists = ReadPlaylistList(PlaylistListFile(FPaths.UsersPath, CurrentUser, PlaylistKind));
        for (const auto& entry : FPlaylists)
            lvPlayList->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(entry.Name)}));
    }
    lvPlayListChange();
}

void TfrmOstrelMain::SavePlaylistList() {
    const auto listFile = PlaylistListFile(FPaths.UsersPath, CurrentUser, PlaylistKind);
    CreateUserFolder();
    try {
        WritePlaylistList(listFile, FPlaylists);
    } catch (const std::exception& error) {
        ShowError(error.what());
        // The list shows what its file holds, not a change that was not saved.
        LoadPlaylistList();
    }
}

bool TfrmOstrelMain::CreateUserFolder() {
    const auto folder = UserFolderPath(FPaths.UsersPath, CurrentUser);
    switch (CreateFolderLevel(folder)) {
    case FolderCreation::Created: return true;
    case FolderCreation::Existed: return false;
    case FolderCreation::Failed: break;
    }
    ShowError("Unable to create user directory: " + folder.string());
    return false;
}

void TfrmOstrelMain::AppendPlaylist(const std::string& path) {
    FPlaylists.push_back({platform::files::StoredFileName(path), path});
    lvPlayList->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(FPlaylists.back().Name)}));
    SavePlaylistList();
}

void TfrmOstrelMain::tcPlaylistChange(int index) {
    PlaylistKind = index;
    LoadPlaylistList();
}

void TfrmOstrelMain::lvPlayListChange() {
    const bool selected = SelectedPlaylist() >= 0;
    btnEditPlayList->setEnabled(selected);
    btnDeletePlayList->setEnabled(selected);
}

void TfrmOstrelMain::btnAddPlayListClick() {
    if (!HasUsers())
        return;
    platform::desktop::FileRequest request;
    request.title = "Select playlist file";
    request.filter = "Playlist Files (*.pls;*.m3u)|*.pls;*.m3u|All Files (*.*)|*.*";
    const auto chosen = FPrompts.OpenFiles(request);
    if (chosen.empty())
        return;
    AppendPlaylist(chosen.front());
}

void TfrmOstrelMain::btnEditPlayListClick() {
    const int selected = SelectedPlaylist();
    if (selected < 0)
        return;
    const std::string& stored = FPlaylists[static_cast<std::size_t>(selected)].Path;
    const auto local = platform::files::ResolveNoCase(platform::files::ToSlashes(stored));
    if (stored.empty() || !std::filesystem::is_regular_file(local)) {
        ShowError("Cannot find playlist: " + stored);
    } else {
        auto context = EditorContext();
        EditPlaylist(local.string(), false, PlaylistKind, context, this);
    }
    raise();
    activateWindow();
}

void TfrmOstrelMain::btnCreatePlayListClick() {
    if (!HasUsers())
        return;
    platform::desktop::FileRequest request;
    request.title = "Save playlist";
    request.fileName = "newplaylist1.m3u";
    request.filter = "Playlist Files (*.m3u)|*.m3u";
    const auto chosen = FPrompts.SaveFile(request);
    if (!chosen)
        return;
    const std::string file = WithM3uExtension(*chosen);
    // The save dialog asked about the name as chosen; a changed extension can name another
    // file that exists.
    if (file != *chosen && std::filesystem::exists(file)) {
        if (!platform::desktop::AskYes(FPrompts, file + " already exists.\nDo you want to replace it?",
                                       Button::Yes | Button::No))
            return;
    }
    auto context = EditorContext();
    if (EditPlaylist(file, true, PlaylistKind, context, this) != kPlaylistHasEntries)
        return;
    AppendPlaylist(file);
}

void TfrmOstrelMain::btnDeletePlayListClick() {
    const int selected = SelectedPlaylist();
    if (selected < 0)
        return;
    if (!platform::desktop::AskYes(FPrompts, "Delete selected playlist?", Button::Yes | Button::No))
        return;
    FPlaylists.erase(FPlaylists.begin() + selected);
    delete lvPlayList->takeTopLevelItem(selected);
    SavePlaylistList();
}
