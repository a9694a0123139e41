#pragma once
// The "File Types" dialog: edits the extension lists of the three media kinds in main.ini. The
// kind shown is saved when another kind is chosen and on "Close"; the frame's close box (and
// Escape) leave it unsaved.

#include "AppPaths.h"
#include "desktop/Prompts.h"

#include <QDialog>

#include <string>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TfrmFileTypes : public QDialog {
public:
    TfrmFileTypes(platform::desktop::Prompts& prompts, const ProgramPaths& paths = AppPaths(),
                  QWidget* parent = nullptr);

    int FileKind = 0; // the kind shown; callers may set it before showing the dialog
    std::string FIniFileName;

    QPushButton* bbAudio;
    QPushButton* bbVideo;
    QPushButton* bbImage;
    QGroupBox* gbType;
    QPlainTextEdit* mTypes;
    QPushButton* BitBtn1; // "Close"

    void LoadFileTypes();
    // Writes the memo to the kind's section. A line that cannot be a key is refused with a
    // message and nothing is written; the result then is false.
    bool SaveFileTypes();

    void bbAudioClick();
    void bbVideoClick();
    void bbImageClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SwitchKind(int fileKind);
    std::vector<std::string> MemoLines() const;

    platform::desktop::Prompts& FPrompts;
};
