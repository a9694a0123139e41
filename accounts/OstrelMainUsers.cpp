// The user table: start and close, the grid and the controls of the current user, adding and
// deleting users, custom profiles, help, About and skins.
#include "OstrelMain.h"

#include "AboutBox.h"
#include "AccessBoxes.h"
#include "SkinMenu.h"

#include "data/IniFile.h"
#include "desktop/EventGuard.h"
#include "desktop/HelpPages.h"
#include "desktop/WindowPlacement.h"
#include "files/PathNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using platform::desktop::Button;

namespace {

// The ini section under which FormCreate restores and FormClose saves this window's placement.
constexpr const char* kPlacementSection = "frmOstrelMain";
// The topic bbHelpClick opens in the help pages found under the application path.
constexpr const char* kHelpTopic = "ostrelmod";

} // namespace

// The order matters. Skin and placement are set up before the users file is opened, and the grid
// and controls are prepared whether or not the open succeeds.
void TfrmOstrelMain::FormCreate() {
    LoadSkinSetting(FSkin, FPaths);
    // Each skin menu item's click runs through Guarded, so an exception from applying a skin is
    // handled there and does not leave the menu's signal.
    FillSkinMenu(*miSkins1, FPaths.SkinsPath, FSkin.SkinFile(),
                 [this](QAction* item) { Guarded([=, this] { PopupMenuItemsClick(item); }); });
    PlaylistKind = AudioPlaylistKind;
    if (std::filesystem::exists(FPaths.MainIniFile)) {
        const platform::data::IniFile ini(FPaths.MainIniFile);
        platform::desktop::RestoreWindowPlacement(*this, ini, kPlacementSection);
    }
    // A failed Open is held back rather than thrown at once, so the form is still built around
    // whatever FUsers holds. It is rethrown only as the last step.
    std::exception_ptr failure;
    try {
        FUsers.Open(FPaths.UsersFile);
    } catch (...) {
        failure = std::current_exception();
    }
    FModel->Reload();
    // Every column except Username is hidden. If the model has no Username column, ColumnOf gives
    // no value and the comparison hides every column.
    for (int column = 0; column < FModel->columnCount(); ++column)
        DBGrid1->setColumnHidden(column, column != FModel->ColumnOf("Username"));
    FModel->SetDisplayLabel("Username", QStringLiteral(" User Name"));
    // Add and Save depend only on the file being writable. Delete also needs a current row, so
    // cdsUserAfterScroll sets it instead.
    for (QPushButton* button : {btnAdd, btnSave})
        button->setEnabled(!FUsers.ReadOnly());
    miAddUser1->setEnabled(!FUsers.ReadOnly());
    // RefreshGrid selects the current record; cdsUserAfterScroll then fills the controls and
    // playlists for it.
    RefreshGrid();
    cdsUserAfterScroll();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmOstrelMain::FormClose(bool& canClose) {
    // A refused edit keeps the window open, so that what was typed is not lost unsaid.
    FUsers.Save();
    canClose = true;
    // A main.ini holding only this window's placement would keep the server and the library
    // manager from exporting the full one, so the placement goes only into an existing file.
    if (platform::files::ExistsNoCase(FPaths.MainIniFile)) {
        platform::data::IniFile ini(FPaths.MainIniFile);
        platform::desktop::SaveWindowPlacement(*this, ini, kPlacementSection);
    }
}

// A table that is not open, for example after a failed Open, counts as having no users, which
// disables editing and Delete.
bool TfrmOstrelMain::HasUsers() {
    return FUsers.Data().Active() && FUsers.Data().RecordCount() > 0;
}

// This runs after every change of the current record. CurrentUser is taken from FUsers before the
// controls and the playlist list are refilled.
void TfrmOstrelMain::cdsUserAfterScroll() {
    btnDelete->setEnabled(HasUsers() && !FUsers.ReadOnly());
    CurrentUser = FUsers.CurrentUserName();
    FillControls();
    LoadPlaylistList();
}

// FFilling is true while the controls are set from the record and false again at the end. With no
// rows, texts are empty, flags false and the port is kMinUserPort.
void TfrmOstrelMain::FillControls() {
    FFilling = true;
    const bool rows = HasUsers();
    auto& table = FUsers.Data();
    auto text = [&](const char* field) {
        return rows ? QString::fromStdString(table.FieldByName(field).AsString()) : QString();
    };
    auto flag = [&](const char* field) { return rows && table.FieldByName(field).AsBoolean(); };
    DBEdit2->setText(text("Username"));
    // DBEdit3 is emptied for every row, so a refill after Save leaves it blank.
    DBEdit3->clear();
    JvDBseDevicePort->setValue(rows ? table.FieldByName("Port").AsInteger() : kMinUserPort);
    DBCheckBox1->setChecked(flag("UserActive"));
    DBEdit1->setText(text("UserID"));
    // cbAccess[i] shows the field named by kAccessBoxes[i].Field, so kAccessBoxes needs at least
    // as many entries as cbAccess.
    for (std::size_t i = 0; i < cbAccess.size(); ++i)
        cbAccess[i]->setChecked(flag(kAccessBoxes[i].Field));
    dbcbAudioProfiles->setCurrentText(text("AudioProfile"));
    dbcbVideoProfiles->setCurrentText(text("VideoProfile"));
    dbeCustomAudio->setText(text("CustomAudProfile"));
    dbeCustomVideo->setText(text("CustomVidProfile"));
    // Controls are editable only with a current row in a writable file. DBEdit1 is not in the
    // list, so its enabled state is not touched here.
    const bool editable = rows && !FUsers.ReadOnly();
    for (QWidget* control : std::initializer_list<QWidget*>{
             DBEdit2, DBEdit3, JvDBseDevicePort, DBCheckBox1, dbcbAudioProfiles, dbcbVideoProfiles,
             dbeCustomAudio, dbeCustomVideo, bbCustomAudio, bbCustomVideo})
        control->setEnabled(editable);
    for (QCheckBox* box : cbAccess)
        box->setEnabled(editable);
    FFilling = false;
}

// FSyncingGrid is true while the grid's selection is set from code rather than by a click.
void TfrmOstrelMain::RefreshGrid() {
    FSyncingGrid = true;
    FModel->Reload();
    if (HasUsers()) {
        // RecNo counts from 1 and grid rows from 0, so record 3 selects grid row 2. Without a
        // Username column the index falls back to column 0.
        const QModelIndex index = FModel->index(FUsers.Data().RecNo() - 1,
                                                FModel->ColumnOf("Username").value_or(0));
        DBGrid1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        DBGrid1->scrollTo(index);
    }
    FSyncingGrid = false;
}

void TfrmOstrelMain::DBGrid1RowChange(int row) {
    // The selection set by RefreshGrid has row equal to RecNo - 1, so this returns at once for it.
    // No user change is handled twice.
    if (!HasUsers() || row == FUsers.Data().RecNo() - 1)
        return;
    // The pending edit is posted before moving. If it is refused, the grid goes back to the old
    // record and the exception ends the move.
    try {
        FUsers.PostCurrent();
    } catch (...) {
        RefreshGrid(); // back to the row whose edit was refused
        throw;
    }
    // Grid row 4 becomes record 5.
    FUsers.Data().SetRecNo(row + 1);
    RefreshGrid();
    cdsUserAfterScroll();
}

void TfrmOstrelMain::btnSaveClick() {
    // With no open table, for example after a failed Open, there is nothing to save.
    if (!FUsers.Data().Active())
        return;
    FUsers.Save();
    RefreshGrid();
    FillControls(); // the password box empties once its password is stored
}

void TfrmOstrelMain::btnDeleteClick() {
    if (!HasUsers() || FUsers.ReadOnly())
        return;
    // The user is deleted only when AskYes returns true; No and Cancel both leave the table
    // unchanged.
    if (!platform::desktop::AskYes(FPrompts, "Delete this user?", Button::Yes | Button::No | Button::Cancel))
        return;
    FUsers.DeleteCurrent();
    RefreshGrid();
    cdsUserAfterScroll();
}

void TfrmOstrelMain::btnAddClick() {
    if (FUsers.ReadOnly())
        return;
    // A pending edit is posted first, so the proposed name, port and ID below are worked out from
    // the data including it.
    FUsers.PostCurrent();
    RefreshGrid();
    const std::string proposal = FUsers.ProposeUserName();
    NextPort = FUsers.NextPort();
    const std::int32_t nextId = FUsers.NextID();
    // The wizard checks each entry through FUsers.NewUserProblem before it can be accepted.
    TfrmAddUser wizard(FPrompts,
                       [this](const NewUserValues& values) { return FUsers.NewUserProblem(values); },
                       this);
    wizard.NewPort = NextPort;
    wizard.NewUserName = proposal;
    if (FShowModal(wizard) != QDialog::Accepted)
        return;
    const NewUserValues values = wizard.Values();
    FUsers.AddUser(values, nextId);
    RefreshGrid();
    // A failure to create the users folder is reported but does not undo the added user.
    if (CreateFolderLevel(FPaths.UsersPath) == FolderCreation::Failed)
        ShowError("Unable to create user directory: " + FPaths.UsersPath);
    CurrentUser = values.Username;
    CreateUserFolder();
    cdsUserAfterScroll();
}

// The video flag selects which custom profile is set. A cancelled file dialog gives an empty list
// and changes nothing, and only the first chosen file is used.
void TfrmOstrelMain::ChooseCustomProfile(bool video) {
    if (!HasUsers() || FUsers.ReadOnly())
        return;
    platform::desktop::FileRequest request;
    request.filter = "Windows Media Profile (*.prx)|*.prx|Any File (*.*)|*.*";
    const auto chosen = FPrompts.OpenFiles(request);
    if (chosen.empty())
        return;
    FUsers.SetCustomProfile(video, chosen.front());
    RefreshGrid();
    FillControls();
}

void TfrmOstrelMain::bbCustomAudioClick() { ChooseCustomProfile(false); }

void TfrmOstrelMain::bbCustomVideoClick() { ChooseCustomProfile(true); }

void TfrmOstrelMain::ShowError(const std::string& text) {
    platform::desktop::ShowErrorBox(FPrompts, text);
}

void TfrmOstrelMain::FormHelp() { bbHelpClick(); }

void TfrmOstrelMain::bbHelpClick() {
    // AppPath is joined to "help" without a separator, so it is expected to end with one.
    platform::desktop::HelpPages(FPaths.AppPath + "help").ShowTopic(kHelpTopic);
}

void TfrmOstrelMain::btnCloseClick() { close(); }

void TfrmOstrelMain::miAbout1Click() { ShowAboutBox(this); }

void TfrmOstrelMain::PopupMenuItemsClick(QAction* item) {
    // The :: prefix reaches the free function of the same name rather than this member. It is
    // given the skin state and paths this form holds.
    if (item != nullptr)
        ::PopupMenuItemsClick(*item, FSkin, FPaths);
}
