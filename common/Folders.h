#pragma once
// The media folders of each kind in main.ini: [AudioFolders], [VideoFolders], [ImageFolders],
// one folder path per key with an empty value, in list order; and the "Folders" dialog that
// edits one kind's list. Every way of closing the dialog saves the list.

#include "AppPaths.h"
#include "desktop/Prompts.h"

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

// "AudioFolders", "VideoFolders", "ImageFolders"; "" for another kind.
std::string FoldersSection(int fileKind);

class TfrmFolders : public QDialog {
public:
    TfrmFolders(platform::desktop::Prompts& prompts, const ProgramPaths& paths = AppPaths(),
                QWidget* parent = nullptr);

    int FileKind = 0; // set by the opener before showing the dialog
    std::string FIniFileName;

    QTreeWidget* ListView1;
    QPushButton* BitBtn2;  // "Add Folder"
    QPushButton* bbDelete; // "Delete"
    QPushButton* BitBtn1;  // "&Close"

    void LoadFolders();
    void SaveFolders();

    void BitBtn2Click();
    void bbDeleteClick();
    void ListView1Click();
    void BitBtn1Click();

    // The folders listed, in list order.
    std::vector<std::string> Folders() const;

    // Every close (the button, the close box, Escape) passes here: the list is saved first; a
    // failed save is reported and keeps the dialog open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::desktop::Prompts& FPrompts;
};
