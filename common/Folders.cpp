/*
 * Keeps the folder lists of each media kind in the main ini file and the dialog that edits one of
 * them. The dialog reads FileKind when shown and again when closed to pick its section, so the
 * opener sets it before showing; a kind outside 0 to 2 shows an empty list and writes nothing.
 * LoadFolders fills the list from the ini section, the buttons add and remove rows, and done()
 * writes the rows back before the dialog may close.
 */
#include "Folders.h"

#include "data/IniFile.h"
#include "desktop/EventGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::desktop::RunGuarded;

namespace {
constexpr const char* kSections[] = {"AudioFolders", "VideoFolders", "ImageFolders"};
}

std::string FoldersSection(int fileKind) {
    // The range test guards the array index: 1 gives "VideoFolders", while 3 or -1 give "".
    return fileKind >= 0 && fileKind <= 2 ? kSections[fileKind] : "";
}

TfrmFolders::TfrmFolders(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                         QWidget* parent)
    : QDialog(parent), FPrompts(prompts) {
    // FormCreate
    FIniFileName = paths.MainIniFile;

    setWindowTitle(QStringLiteral("Folders"));
    setSizeGripEnabled(true);
    resize(420, 402);

    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("Directory")});
    ListView1->setColumnWidth(0, 380);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    BitBtn2 = new QPushButton(QStringLiteral("Add Folder"), this);
    bbDelete = new QPushButton(QStringLiteral("Delete"), this);
    bbDelete->setEnabled(false);
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addWidget(bbDelete);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(bbDelete, &QPushButton::clicked, this, [this] { bbDeleteClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Both a selection change and a plain click refresh the Delete button, so it is enabled
    // exactly while a row is selected.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Click(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
}

void TfrmFolders::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimised; loading
    // only on the program's own show keeps such a show from reloading the file over unsaved edits.
    if (!event->spontaneous())
        RunGuarded(FPrompts, [this] { LoadFolders(); });
}

std::vector<std::string> TfrmFolders::Folders() const {
    std::vector<std::string> folders;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        folders.push_back(ListView1->topLevelItem(i)->text(0).toStdString());
    return folders;
}

void TfrmFolders::LoadFolders() {
    ListView1->clear();
    const std::string section = FoldersSection(FileKind);
    if (section.empty())
        return;
    // Each key of the section becomes one row in the order ReadSection gives; the values are not
    // read.
    for (const std::string& folder : platform::data::IniFile(FIniFileName).ReadSection(section))
        new QTreeWidgetItem(ListView1, {QString::fromStdString(folder)});
}

void TfrmFolders::SaveFolders() {
    const std::string section = FoldersSection(FileKind);
    if (section.empty())
        return;
    platform::data::IniFile ini(FIniFileName);
    // Erasing the section first lets rows deleted in the dialog drop out of the file; each
    // remaining non-empty row is written back as a key with an empty value.
    ini.EraseSection(section);
    for (const std::string& folder : Folders())
        if (!folder.empty())
            ini.WriteString(section, folder, "");
}

void TfrmFolders::BitBtn2Click() {
    RunGuarded(FPrompts, [this] {
        // A cancelled choice gives no value, and then no row is added.
        if (const auto folder = FPrompts.ChooseFolder("Folders", ""))
            new QTreeWidgetItem(ListView1, {QString::fromStdString(*folder)});
    });
}

void TfrmFolders::bbDeleteClick() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting the item also takes it out of the tree; with single selection the first selected
    // item is the only one.
    delete selected.first();
    // Nothing stays selected, so the list shows what the disabled button says.
    ListView1->clearSelection();
    ListView1->setCurrentItem(nullptr);
    bbDelete->setEnabled(false);
}

void TfrmFolders::ListView1Click() { bbDelete->setEnabled(!ListView1->selectedItems().isEmpty()); }

void TfrmFolders::BitBtn1Click() { close(); }

void TfrmFolders::done(int result) {
    if (RunGuarded(FPrompts, [this] { SaveFolders(); }))
        QDialog::done(result);
}
