#pragma once
// The folder picker of "Add Folder": a folder tree, "Include Subfolders", OK and Cancel.

#include <QDialog>

#include <string>

class QCheckBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

class TfrmSelDirectory : public QDialog {
public:
    explicit TfrmSelDirectory(QWidget* parent = nullptr);

    QTreeView* ShellTreeView1;
    QCheckBox* CheckBox1; // "Include Subfolders"
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The folder last selected in the tree since the window was shown.
    std::string SelectedPath;
    // Selects `folder` in the tree, as a click on it does.
    void SelectPath(const std::string& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFileSystemModel* FModel;
};

// The picker, shown modally; true with the chosen folder and the subfolder flag, false on
// Cancel or on OK without a folder.
bool SelectFolder(std::string& path, bool& inSubFolders, QWidget* parent = nullptr);
