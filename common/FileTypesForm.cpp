/*
 * A Qt dialog that edits the extension list of one media kind at a time in a memo. The kind's list
 * is loaded when the program shows the dialog; choosing another kind saves the memo to the current
 * kind before loading the new one, and Close saves before accepting. A refused line stops the save
 * with a warning, keeping both the kind and the memo unchanged so the user can correct it. Each
 * load and save runs under RunGuarded with the dialog's prompts.
 */
#include "FileTypesForm.h"

#include "FileTypes.h"

#include "desktop/EventGuard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using platform::desktop::RunGuarded;

TfrmFileTypes::TfrmFileTypes(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                             QWidget* parent)
    : QDialog(parent), FPrompts(prompts) {
    // FormCreate
    FileKind = AudioKind;
    // Every read and write of the file types goes to this main.ini path, fixed at construction.
    FIniFileName = paths.MainIniFile;

    setWindowTitle(QStringLiteral("File Types"));
    setFixedSize(205, 314);

    bbAudio = new QPushButton(QStringLiteral("Audio"), this);
    bbVideo = new QPushButton(QStringLiteral("Video"), this);
    bbImage = new QPushButton(QStringLiteral("Image"), this);
    gbType = new QGroupBox(this);
    mTypes = new QPlainTextEdit(gbType);
    mTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mTypes->setLineWrapMode(QPlainTextEdit::NoWrap);
    BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
    // Enter in the memo starts a new line; it must not press a button.
    for (QPushButton* button : {bbAudio, bbVideo, bbImage, BitBtn1}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(bbAudio);
    kinds->addWidget(bbVideo);
    kinds->addWidget(bbImage);
    auto* group = new QVBoxLayout(gbType);
    group->addWidget(mTypes);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addWidget(gbType, 1);
    layout->addLayout(bottom);

    connect(bbAudio, &QPushButton::clicked, this, [this] { bbAudioClick(); });
    connect(bbVideo, &QPushButton::clicked, this, [this] { bbVideoClick(); });
    connect(bbImage, &QPushButton::clicked, this, [this] { bbImageClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TfrmFileTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show requested by the program reloads; a spontaneous show from the window system,
    // such as restoring the window, would otherwise discard unsaved edits.
    if (!event->spontaneous())
        RunGuarded(FPrompts, [this] { LoadFileTypes(); });
}

std::vector<std::string> TfrmFileTypes::MemoLines() const {
    std::vector<std::string> lines;
    const QString text = mTypes->toPlainText();
    // An empty memo gives no lines at all, where split would give one empty line.
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

void TfrmFileTypes::LoadFileTypes() {
    QStringList lines;
    for (const std::string& extension : ReadFileTypes(FileKind, FIniFileName))
        lines << QString::fromStdString(extension);
    // One extension per memo line, in the section's order.
    mTypes->setPlainText(lines.join('\n'));
    gbType->setTitle(QString::fromStdString(FileKindWord(FileKind)));
}

bool TfrmFileTypes::SaveFileTypes() {
    const std::vector<std::string> lines = MemoLines();
    for (const std::string& line : lines) {
        // Blank lines are not checked because SaveFileTypeLines drops them; the first refused line
        // is reported and nothing at all is written.
        if (!IsBlankLine(line) && IsRefusedFileType(line)) {
            platform::desktop::MessageRequest request;
            request.title = "File Types";
            request.text = "\"" + line +
                           "\" cannot be saved as a file type: a file type may not contain "
                           "\"=\" or begin with \"[\" or \";\".";
            request.kind = platform::desktop::MessageKind::Warning;
            FPrompts.Message(request);
            return false;
        }
    }
    SaveFileTypeLines(FileKind, lines, FIniFileName);
    return true;
}

void TfrmFileTypes::SwitchKind(int fileKind) {
    RunGuarded(FPrompts, [&] {
        // When the save is refused, FileKind stays as it was and the memo is not reloaded, so the
        // typed lines survive for correction.
        if (!SaveFileTypes())
            return;
        // The kind changes only after the old kind's lines are saved, so the memo is never written
        // to the wrong section.
        FileKind = fileKind;
        LoadFileTypes();
    });
}

void TfrmFileTypes::bbAudioClick() { SwitchKind(AudioKind); }
void TfrmFileTypes::bbVideoClick() { SwitchKind(VideoKind); }
void TfrmFileTypes::bbImageClick() { SwitchKind(ImageKind); }

void TfrmFileTypes::BitBtn1Click() {
    RunGuarded(FPrompts, [this] {
        // The dialog closes only after a successful save; a refused line leaves it open.
        if (SaveFileTypes())
            accept();
    });
}
