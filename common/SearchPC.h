#pragma once
// The "Search Computer" dialog of the library manager: runs the folder scanner over a folder
// with the file mask of the chosen media kind, filling the open catalogue.
//
// The dialog hands the scan's settings to a search routine given by its opener, which runs the
// folder scanner with its progress dialog; so the dialog itself needs no scanner.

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

// The progress heading of a kind: "Audio", "Video" or "Images".
std::string SearchProgressLabel(int fileKind);

class TfrmSearchPC : public QDialog {
public:
    TfrmSearchPC(platform::desktop::Prompts& prompts, TFolderSearch search,
                 const ProgramPaths& paths = AppPaths(), QWidget* parent = nullptr);

    // Set by the opener before it shows the dialog.
    platform::data::Dataset* DataSet = nullptr;
    int FileKind = 0;

    QLineEdit* eDirectory;
    QPushButton* BitBtn3; // browse
    QLabel* llCategory;
    QLineEdit* eCategory;
    QCheckBox* CheckBox1; // "Search Subfolders"
    QSpinBox* seMin;
    QPushButton* BitBtn1; // "Search"
    QPushButton* CancelButton;

    void BitBtn3Click();
    // Searches when the folder exists, then closes the dialog in any case.
    void BitBtn1Click();

    // The scan that "Search" would run now.
    SearchRequest MakeRequest(const std::string& folder) const;

private:
    platform::desktop::Prompts& FPrompts;
    TFolderSearch FSearch;
    ProgramPaths FPaths;
};
