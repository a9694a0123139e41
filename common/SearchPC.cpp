/*
 * Builds the Search Computer dialog in one of two variants. On Search it checks the typed folder
 * and passes a SearchRequest to the search routine its opener gave. The request joins the widget
 * values with the opener's DataSet and FileKind and with the file mask that BuildFileMask gives
 * for that kind. In the options variant, OK only accepts and File Types opens TfrmFileTypes; the
 * opener reads the widgets afterwards, and MinSizeKB is copied into the size box each time the
 * dialog appears. Errors raised in the handlers go through RunGuarded.
 */
#include "SearchPC.h"

#include "FileTypes.h"
#include "FileTypesForm.h"

#include "desktop/EventGuard.h"
#include "files/PathNames.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <filesystem>
#include <stdexcept>

using platform::desktop::RunGuarded;

std::string SearchProgressLabel(int fileKind) {
    // Any other kind gives an empty heading.
    switch (fileKind) {
    case AudioKind: return "Audio";
    case VideoKind: return "Video";
    case ImageKind: return "Images";
    }
    return "";
}

TfrmSearchPC::TfrmSearchPC(platform::desktop::Prompts& prompts, TFolderSearch search,
                           const ProgramPaths& paths, QWidget* parent, SearchPCVariant variant)
    : QDialog(parent), FPrompts(prompts), FVariant(variant), FSearch(std::move(search)),
      FPaths(paths) {
    const bool optionsVariant = variant == SearchPCVariant::Options;
    setWindowTitle(QStringLiteral("Search Computer"));

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* lookIn = new QLabel(QStringLiteral("Look In:"), options);
    // The old dialog began at the root of the system drive; here the user's own files are.
    eDirectory = new QLineEdit(QDir::homePath(), options);
    BitBtn3 = new QPushButton(QStringLiteral("..."), options);
    BitBtn3->setFixedWidth(28);
    llCategory = new QLabel(QStringLiteral("Category"), options);
    eCategory = new QLineEdit(options);
    CheckBox1 = new QCheckBox(QStringLiteral("Search Subfolders"), options);
    CheckBox1->setChecked(true);
    auto* smaller = new QLabel(QStringLiteral("Exclude files smaller than "), options);
    seMin = new QSpinBox(options);
    // Any non-negative number of KB is allowed, and 0 excludes nothing.
    seMin->setRange(0, INT_MAX);
    auto* kb = new QLabel(QStringLiteral("KB"), options);
    BitBtn1 = new QPushButton(optionsVariant ? QStringLiteral("OK") : QStringLiteral("Search"), this);
    BitBtn1->setDefault(true);
    // Only the options variant creates BitBtn4; the category is hidden there because that opener
    // does not read it.
    if (optionsVariant) {
        BitBtn4 = new QPushButton(QStringLiteral("File Types"), this);
        llCategory->hide();
        eCategory->hide();
    }
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(options);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(eDirectory, 0, 1);
    grid->addWidget(BitBtn3, 0, 2);
    grid->addWidget(llCategory, 1, 0);
    grid->addWidget(eCategory, 1, 1, 1, 2);
    grid->addWidget(CheckBox1, 2, 0, 1, 3);
    auto* size = new QHBoxLayout;
    size->addWidget(smaller);
    size->addWidget(seMin);
    size->addWidget(kb);
    size->addStretch(1);
    grid->addLayout(size, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    if (BitBtn4 != nullptr)
        buttons->addWidget(BitBtn4);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addLayout(buttons);
    // The designed size, grown where the font needs more: no caption is ever cut.
    setFixedSize(sizeHint().expandedTo(optionsVariant ? QSize(338, 217) : QSize(312, 196)));

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    if (optionsVariant) {
        // OK does not search here: it only closes the dialog as accepted and leaves the values for
        // the opener.
        connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
        connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    } else {
        connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    }
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSearchPC::BitBtn3Click() {
    RunGuarded(FPrompts, [this] {
        // ChooseFolder starts at the typed text; when it returns nothing, the box keeps its text.
        if (const auto folder =
                FPrompts.ChooseFolder("Search Computer", eDirectory->text().toStdString()))
            eDirectory->setText(QString::fromStdString(*folder));
    });
}

SearchRequest TfrmSearchPC::MakeRequest(const std::string& folder) const {
    SearchRequest request;
    request.InSubFolders = CheckBox1->isChecked();
    request.Path = folder;
    request.DataSet = DataSet;
    request.FileKind = FileKind;
    request.FileMask = BuildFileMask(FileKind, FPaths);
    // The category is taken from the box even in the options variant, where the box is hidden.
    request.Category = eCategory->text().toStdString();
    request.MinSizeKB = seMin->value();
    // This dialog never offers pausing to the scan.
    request.PauseAvailable = false;
    request.ProgressLabel = SearchProgressLabel(FileKind);
    return request;
}

void TfrmSearchPC::BitBtn1Click() {
    const bool searched = RunGuarded(FPrompts, [this] {
        // An empty box names no folder: it gets the message of any folder that is not there.
        const std::string typed = eDirectory->text().toStdString();
        // ResolveNoCase lets a folder typed in different case still be found; the resolved path,
        // not the typed text, goes into the request.
        const auto folder = platform::files::ResolveNoCase(typed);
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            throw std::runtime_error("The folder \"" + typed + "\" does not exist");
        // With no search routine, an existing folder still closes the dialog as accepted.
        if (FSearch)
            FSearch(MakeRequest(folder.string()));
    });
    // A scan that failed, or a folder that is not there, leaves the dialog open (the error
    // interrupted the handler), so that the user can correct the folder.
    if (searched)
        accept();
}

void TfrmSearchPC::BitBtn4Click() {
    RunGuarded(FPrompts, [this] {
        // The dialog opens modally on this dialog's kind, and its result is not used here.
        TfrmFileTypes dialog(FPrompts, FPaths, this);
        dialog.FileKind = FileKind;
        dialog.exec();
    });
}

void TfrmSearchPC::showEvent(QShowEvent* event) {
    // The options variant offers the kind's size each time, not the last choice.
    if (FVariant == SearchPCVariant::Options)
        seMin->setValue(MinSizeKB);
    QDialog::showEvent(event);
}
