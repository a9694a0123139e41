#pragma once
// The "Search Computer" dialog of the library manager: runs the folder scanner over a folder
// with the file mask of the chosen media kind, filling the open catalogue.
//
// The dialog hands the scan's settings to a search routine given by its opener, which runs the
// folder scanner with its progress dialog; so the dialog itself needs no scanner.
//
// The server's setup wizard uses the options variant: no category, "OK" instead of "Search" and
// a "File Types" button; the opener reads the folder, the subfolder box and the size back.

#include "AppPaths.h"
#include "desktop/Prompts.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform::data {
class Dataset;
}

// The settings of one scan, in the order the scanner takes them.
struct SearchRequest {
    bool InSubFolders = true;
    std::string Path;
    platform::data::Dataset* DataSet = nullptr;
    int FileKind = 0;
    std::string FileMask;
    std::string Category;
    int MinSizeKB = 0;
    bool PauseAvailable = false;
    std::string ProgressLabel;
};

using TFolderSearch = std::function<void(const SearchRequest&)>;

enum class SearchPCVariant { Search, Options };

// The progress heading of a kind: "Audio", "Video" or "Images".
std::string SearchProgressLabel(int fileKind);

class TfrmSearchPC : public QDialog {
public:
    TfrmSearchPC(platform::desktop::Prompts& prompts, TFolderSearch search,
                 const ProgramPaths& paths = AppPaths(), QWidget* parent = nullptr,
                 SearchPCVariant variant = SearchPCVariant::Search);

    // Set by the opener before it shows the dialog.
    platform::data::Dataset* DataSet = nullptr;
    int FileKind = 0;
    // Options variant: the size offered each time the dialog is shown.
    int MinSizeKB = 0;

    QLineEdit* eDirectory;
    QPushButton* BitBtn3; // browse
    QLabel* llCategory;
    QLineEdit* eCategory;
    QCheckBox* CheckBox1; // "Search Subfolders"
    QSpinBox* seMin;
    QPushButton* BitBtn1; // "Search", or "OK" in the options variant
    QPushButton* BitBtn4 = nullptr; // "File Types", options variant only
    QPushButton* CancelButton;

    void BitBtn3Click();
    // Searches the folder and closes the dialog; a folder that does not exist is reported and
    // the dialog stays open.
    void BitBtn1Click();
    // Opens the file-type dialog on the dialog's kind.
    void BitBtn4Click();

    // The scan that "Search" would run now.
    SearchRequest MakeRequest(const std::string& folder) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::desktop::Prompts& FPrompts;
    SearchPCVariant FVariant;
    TFolderSearch FSearch;
    ProgramPaths FPaths;
};
