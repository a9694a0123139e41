// The menu commands: scanning into the catalogue, removing rows, categories, dialogs.
#include "ShelvorMain.h"

#include "AboutBox.h"
#include "FileTypes.h"
#include "FileTypesForm.h"
#include "FindFile.h"
#include "Folders.h"
#include "RemoveMissing.h"

#include "desktop/EventGuard.h"
#include "desktop/HelpPages.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>

using platform::desktop::Button;
using platform::desktop::MessageKind;
using platform::desktop::MessageRequest;

namespace {

// Yes, No, Cancel; anything but Yes does nothing.
bool ConfirmYes(platform::desktop::Prompts& prompts, const std::string& question) {
    return platform::desktop::AskYes(prompts, question, Button::Yes | Button::No | Button::Cancel);
}

// Tells the user which files the scan had to leave out, if any.
void ReportLeftOut(platform::desktop::Prompts& prompts, const TFindFile& scanner) {
    const std::string report = scanner.UnstorableReport();
    if (report.empty())
        return;
    MessageRequest request;
    request.text = report;
    request.kind = MessageKind::Warning;
    prompts.Message(request);
}

// Tells the user what a folder scan added and left out, and which files it had to leave out
// by their names, if any.
void ReportScan(platform::desktop::Prompts& prompts, const TFindFile& scanner) {
    const std::string report = scanner.UnstorableReport();
    MessageRequest request;
    request.text = scanner.SummaryLine() + (report.empty() ? "" : "\n\n" + report);
    request.kind = report.empty() ? MessageKind::Information : MessageKind::Warning;
    prompts.Message(request);
}

} // namespace

void TfrmShelvorMain::RunFolderSearch(const SearchRequest& request) {
    TFindFile scanner;
    scanner.InSubFolders = request.InSubFolders;
    scanner.SetPath(request.Path);
    scanner.DataSet = request.DataSet;
    scanner.FileKind = request.FileKind;
    scanner.FileMask = request.FileMask;
    scanner.Category = request.Category;
    scanner.MinSizeKB = request.MinSizeKB;
    scanner.PauseAvailable = request.PauseAvailable;
    scanner.ProgressLabel = request.ProgressLabel;
    scanner.ProgressFactory = FScanProgressFactory;
    scanner.Execute();
    ReportScan(FPrompts, scanner);
}

void TfrmShelvorMain::miSearchComputer1Click() {
    const int kind = SelectedKind();
    if (kind < 0 || !FLibrary.Active())
        return;
    SetBrowseMode(false);
    std::exception_ptr failure;
    try {
        TfrmSearchPC dialog(FPrompts, [this](const SearchRequest& request) { RunFolderSearch(request); },
                            FPaths, this);
        dialog.seMin->setValue(SearchMinimumKB(kind));
        dialog.DataSet = &cdsLib();
        dialog.FileKind = kind;
        dialog.llCategory->setVisible(kind != AudioKind);
        dialog.eCategory->setVisible(kind != AudioKind);
        FShowModal(dialog);
    } catch (...) {
        failure = std::current_exception();
    }
    // The scan's progress window closed before the dialog did, and the window manager may hand
    // the keyboard to neither: it comes back to the grid.
    activateWindow();
    dbgLib->setFocus();
    // Whatever the search found before it failed is kept: the catalogue is saved either way.
    // The cursor stays where the search left it; the grid shows it in its first column.
    SetBrowseMode(true);
    RefreshGrid();
    SaveAfterFailure(failure);
}

// Saves the catalogue; after a command that failed, the command's error is the one raised and
// a save that fails too is reported on its own.
void TfrmShelvorMain::SaveAfterFailure(std::exception_ptr failure) {
    if (!failure) {
        SaveLibrary();
        return;
    }
    try {
        SaveLibrary();
    } catch (...) {
        platform::desktop::ShowDefaultError(FPrompts, std::current_exception());
    }
    std::rethrow_exception(failure);
}

void TfrmShelvorMain::miAddFile1Click() {
    const int kind = SelectedKind();
    if (kind < 0 || !FLibrary.Active())
        return;
    platform::desktop::FileRequest request;
    request.filter = BuildOpenFilter();
    request.multiSelect = true;
    SetBrowseMode(false);
    try {
        const auto chosen = FPrompts.OpenFiles(request);
        if (!chosen.empty()) {
            TFindFile scanner;
            scanner.InSubFolders = false;
            scanner.SetPath(std::filesystem::path(chosen.front()).parent_path().string() + "/");
            scanner.DataSet = &cdsLib();
            scanner.FileKind = kind;
            scanner.ProgressFactory = FScanProgressFactory;
            if (chosen.size() == 1)
                scanner.AddFile(chosen.front());
            else
                scanner.AddFiles(chosen);
            ReportLeftOut(FPrompts, scanner);
            cdsLib().Last();
            SaveLibrary();
        }
    } catch (...) {
        SetBrowseMode(true);
        RefreshGrid();
        throw;
    }
    SetBrowseMode(true);
    RefreshGrid();
}

void TfrmShelvorMain::miFileTypes1Click() {
    TfrmFileTypes dialog(FPrompts, FPaths, this);
    dialog.exec();
}

void TfrmShelvorMain::BitBtn2Click() {
    const int kind = SelectedKind();
    if (kind < 0)
        return;
    TfrmFolders dialog(FPrompts, FPaths, this);
    dialog.FileKind = kind;
    dialog.exec();
}

void TfrmShelvorMain::miRemoveMissing1Click() {
    if (!FLibrary.Active())
        return;
    const auto progress = FRemovalProgressFactory();
    progress->Show();
    try {
        RemoveMissingFiles(cdsLib(), *progress);
    } catch (...) {
        RefreshGrid();
        throw;
    }
    RefreshGrid();
}

void TfrmShelvorMain::miRemoveAll1Click() {
    if (!FLibrary.Active() ||
        !ConfirmYes(FPrompts, "Are you sure you want to remove all files from the library?"))
        return;
    FLibrary.EmptyAll();
    RefreshGrid();
}

void TfrmShelvorMain::miDelete1Click() {
    if (!FLibrary.Active())
        return;
    const auto rows = SelectedBookmarks();
    if (rows.empty() || !ConfirmYes(FPrompts, "Remove selected file(s) from library?"))
        return;
    for (const auto row : rows)
        if (cdsLib().GotoBookmark(row))
            cdsLib().Delete();
    RefreshGrid();
}

void TfrmShelvorMain::dbgLibKeyDelete() {
    if (!FLibrary.Active() || cdsLib().RecNo() <= 0)
        return;
    MessageRequest request;
    request.text = "Delete record?";
    request.kind = MessageKind::Confirmation;
    request.buttons = Button::Ok | Button::Cancel;
    if (FPrompts.Message(request) != Button::Ok)
        return;
    cdsLib().Delete();
    RefreshGrid();
}

void TfrmShelvorMain::miEditCategory1Click() {
    if (!FLibrary.Active() || !cdsLib().FieldIndex("Category"))
        return;
    const auto rows = SelectedBookmarks();
    if (rows.empty())
        return;
    const std::string value = cdsLib().FieldByName("Category").AsString();
    const auto answer = FPrompts.Input("Change", "Category", value);
    if (!answer)
        return;
    for (const auto row : rows) {
        if (!cdsLib().GotoBookmark(row))
            continue;
        cdsLib().Edit();
        cdsLib().FieldByName("Category").SetString(*answer);
        cdsLib().Post();
    }
    RefreshGrid();
}

std::vector<int> TfrmShelvorMain::SelectedRecNos() const {
    std::vector<int> recNos;
    for (const QModelIndex& index : dbgLib->selectionModel()->selectedRows())
        recNos.push_back(index.row() + 1);
    return recNos;
}

// Rows are found again by their bookmarks: deleting or re-sorting moves record numbers, and a
// catalogue may hold rows without a Row_ID or with the same one.
std::vector<std::uint64_t> TfrmShelvorMain::SelectedBookmarks() const {
    std::vector<std::uint64_t> rows;
    auto& data = const_cast<LibraryCatalogue&>(FLibrary).Data();
    for (const int recNo : SelectedRecNos())
        rows.push_back(data.BookmarkAt(static_cast<std::size_t>(recNo - 1)));
    return rows;
}

void TfrmShelvorMain::FormHelp() {
    platform::desktop::HelpPages(FPaths.AppPath + "help").ShowTopic("organizeyourfiles");
}

void TfrmShelvorMain::miMedialLibHelpClick() {
    platform::desktop::HelpPages(FPaths.AppPath + "help").ShowContents();
}

void TfrmShelvorMain::miAboutClick() { ShowAboutBox(this); }

void TfrmShelvorMain::bbCloseClick() { close(); }
