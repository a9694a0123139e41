/*
 * The window of the "System Setup" wizard, with its steps left to AutoConfig. DeviceListBox is a
 * list kept in case-blind alphabetical order whose items carry each device's ordinal beside its
 * name. Items move between the installed, tuner and camera lists by the arrow buttons or by drag
 * and drop, both through MoveSelected. TformAutoConfig keeps three pages in a stacked widget and
 * sets its buttons from WizardButtonStates. "Start" gathers the entries into AutoConfigChoices and
 * hands them to RunAutoConfig. CheckFirstRun opens the wizard when the first-run flag asks for it,
 * then rebuilds the category lists in every case.
 */
#include "FormAutoConfig.h"

#include "CategoryLists.h"
#include "FileTypes.h"
#include "FirstRunFlag.h"
#include "ScanProgressDialog.h"
#include "SearchPC.h"
#include "StartupStep.h"
#include "UserNameFilter.h"

#include "desktop/EventGuard.h"
#include "desktop/QtPlatforms.h"
#include "desktop/WindowFrame.h"
#include "text/CaseFold.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using platform::desktop::RunGuarded;

namespace {
// The ordinal rides in the item's data, not its text, so only the name is shown and the ordinal
// follows the item from list to list.
constexpr int kOrdinalRole = Qt::UserRole;
}

DeviceListBox::DeviceListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void DeviceListBox::AddDevice(const DeviceEntry& device) {
    const std::string& name = device.Name;
    // The new item goes before the first row that sorts after its name, so equal names land after
    // those already there: adding "cam" to ["Cam", "Tuner"] stops at row 1, since "Cam" compares
    // equal ignoring case.
    int row = 0;
    while (row < count() &&
           platform::text::CompareIgnoreCase(item(row)->text().toStdString(), name) <= 0)
        ++row;
    auto* entry = new QListWidgetItem(QString::fromStdString(name));
    entry->setData(kOrdinalRole, device.Ordinal);
    insertItem(row, entry);
}

// Rows come in shown order, each with the ordinal it was added with.
std::vector<DeviceEntry> DeviceListBox::Devices() const {
    std::vector<DeviceEntry> devices;
    for (int row = 0; row < count(); ++row)
        devices.push_back({item(row)->text().toStdString(), item(row)->data(kOrdinalRole).toInt()});
    return devices;
}

// Only a drop from another DeviceListBox is taken; a drag within one list or from any other widget
// is refused, so the alphabetical order is never broken by hand.
bool DeviceListBox::Accepts(const QDropEvent& event) const {
    auto* source = dynamic_cast<DeviceListBox*>(event.source());
    return source != nullptr && source != this;
}

void DeviceListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (Accepts(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DeviceListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DeviceListBox::dropEvent(QDropEvent* event) {
    if (!Accepts(*event)) {
        event->ignore();
        return;
    }
    // The move is made here; the source must not remove the item a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Without onDrop the drop is accepted but nothing moves.
    if (onDrop)
        onDrop(*dynamic_cast<DeviceListBox*>(event->source()), *this);
}

// ProgressFactory starts as CreateDefaultScanProgress and is what RunAutoConfig gets for its
// searches.
TformAutoConfig::TformAutoConfig(platform::desktop::Prompts& prompts, AutoConfigSources sources,
                                 const ProgramPaths& paths, QWidget* parent)
    : QDialog(parent), ProgressFactory(CreateDefaultScanProgress), FPrompts(prompts),
      FSources(std::move(sources)), FPaths(paths) {
    setWindowTitle(QStringLiteral("System Setup"));
    platform::desktop::FixWindowSize(*this, QSize(395, 220));
    platform::desktop::CentreOnScreen(*this);

    // The pages go in at the indexes kAccountPage, kDevicePage and kSearchPage, so the page
    // numbers of the wizard functions are stack indexes as they stand.
    Notebook1 = new QStackedWidget(this);
    Notebook1->addWidget(CreateAccountPage());
    Notebook1->addWidget(CreateDevicePage());
    Notebook1->addWidget(CreateSearchPage());

    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnCreate = new QPushButton(QStringLiteral("Start"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // A focused button takes Return itself; elsewhere Return goes to the page's default step.
    for (auto* button : {btnBack, btnNext, btnCreate, btnCancel}) {
        button->setAutoDefault(true);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1, 1);
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This runs after CreateDevicePage has made lbVideoDevices. With no VideoInputs source the
    // list stays empty, and Next and Back then pass the device page over.
    RunGuarded(FPrompts, [this] {
        if (FSources.VideoInputs)
            for (const auto& device : NumberDevices(FSources.VideoInputs()))
                lbVideoDevices->AddDevice(device);
    });
    // A first row selected lets the ">" buttons start enabled once showEvent calls
    // UpdateDeviceButtons.
    if (lbVideoDevices->count() > 0)
        lbVideoDevices->setCurrentRow(0);
    ShowPage(kAccountPage);
}

QWidget* TformAutoConfig::CreateAccountPage() {
    auto* page = new QWidget;
    dbeUser = new QLineEdit(page);
    InstallUserNameFilter(*dbeUser);
    DBEdit3 = new QLineEdit(page);
    DBEdit3->setEchoMode(QLineEdit::Password);
    auto* text = new QLabel(QStringLiteral("Enter user name and password. A user name and password "
                                           "is required for logging into the web server."), page);
    text->setWordWrap(true);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("User Name"), page), 0, 0);
    grid->addWidget(dbeUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), page), 1, 0);
    grid->addWidget(DBEdit3, 1, 1);
    grid->addWidget(text, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    // Each keystroke in either field sets the buttons afresh, so Next and Start follow the two
    // fields as they fill or empty.
    connect(dbeUser, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(DBEdit3, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    return page;
}

QWidget* TformAutoConfig::CreateDevicePage() {
    auto* page = new QWidget;
    // The list is returned through the reference, so the three list members exist before the
    // connections below use them.
    const auto group = [page](const char* title, DeviceListBox*& list) {
        auto* box = new QGroupBox(QString::fromLatin1(title), page);
        list = new DeviceListBox(box);
        (new QVBoxLayout(box))->addWidget(list);
        return box;
    };
    auto* installed = group("Installed Video Devices", lbVideoDevices);
    auto* tv = group("TV Tuner", lbTVTuner);
    auto* camera = group("Camera", lbCamera);
    bbTVright = new QPushButton(QStringLiteral(">"), page);
    bbTVLeft = new QPushButton(QStringLiteral("<"), page);
    bbCamRight = new QPushButton(QStringLiteral(">"), page);
    bbCamLeft = new QPushButton(QStringLiteral("<"), page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(installed, 0, 0, 4, 1);
    grid->addWidget(bbTVright, 0, 1);
    grid->addWidget(bbTVLeft, 1, 1);
    grid->addWidget(bbCamRight, 2, 1);
    grid->addWidget(bbCamLeft, 3, 1);
    grid->addWidget(tv, 0, 2, 2, 1);
    grid->addWidget(camera, 2, 2, 2, 1);

    connect(bbTVright, &QPushButton::clicked, this, [this] { bbTVrightClick(); });
    connect(bbTVLeft, &QPushButton::clicked, this, [this] { bbTVLeftClick(); });
    connect(bbCamRight, &QPushButton::clicked, this, [this] { bbCamRightClick(); });
    connect(bbCamLeft, &QPushButton::clicked, this, [this] { bbCamLeftClick(); });
    // Selection changes and drops in any of the three lists set the arrow buttons afresh.
    for (auto* list : {lbVideoDevices, lbTVTuner, lbCamera}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateDeviceButtons(); });
        list->onDrop = [this](DeviceListBox& source, DeviceListBox& target) {
            MoveSelected(source, target);
            UpdateDeviceButtons();
        };
    }
    return page;
}

QWidget* TformAutoConfig::CreateSearchPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The kind serves both as the grid row and as the index into Options, and each button's
    // handler keeps its own kind.
    const auto row = [&](int kind, const char* caption, QCheckBox*& box, QPushButton*& button) {
        box = new QCheckBox(QString::fromLatin1(caption), page);
        box->setChecked(true);
        button = new QPushButton(QStringLiteral("Optons"), page);
        grid->addWidget(box, kind, 0);
        grid->addWidget(button, kind, 1);
        connect(button, &QPushButton::clicked, this, [this, kind] { SearchOptionsClick(kind); });
    };
    row(AudioKind, "Search for Audio files", ckAudio, btnAudio);
    row(VideoKind, "Search for Video files", ckVideo, btnVideo);
    row(ImageKind, "Search for Image files", ckImage, btnImage);
    grid->setRowStretch(3, 1);
    return page;
}

// Each time the dialog is shown, every kind's minimum size goes back to its default, whatever an
// options dialog set before.
void TformAutoConfig::showEvent(QShowEvent* event) {
    for (int kind = AudioKind; kind <= ImageKind; ++kind)
        Options[kind].MinSizeKB = DefaultMinSizeKB(kind);
    UpdateDeviceButtons();
    QDialog::showEvent(event);
    dbeUser->setFocus();
}

void TformAutoConfig::ShowPage(int page) {
    Notebook1->setCurrentIndex(page);
    UpdateButtons();
}

// On the account page with both fields filled, Next is the default. On the search page Next is
// off, so Start becomes the default and Return starts.
void TformAutoConfig::UpdateButtons() {
    const bool filled = !dbeUser->text().isEmpty() && !DBEdit3->text().isEmpty();
    const auto states = WizardButtonStates(Notebook1->currentIndex(), filled);
    btnBack->setEnabled(states.Back);
    btnNext->setEnabled(states.Next);
    btnCreate->setEnabled(states.Start);
    // Return takes the page's step: "Next >" before the last page, "Start" on it.
    btnNext->setDefault(states.Next);
    btnCreate->setDefault(!states.Next && states.Start);
}

void TformAutoConfig::btnNextClick() {
    // Whether any device is left in the installed list decides if the device page is shown; once
    // all are moved to tuner or camera, it is passed over.
    ShowPage(NextWizardPage(Notebook1->currentIndex(), lbVideoDevices->count() > 0));
}

void TformAutoConfig::btnBackClick() {
    ShowPage(PreviousWizardPage(Notebook1->currentIndex(), lbVideoDevices->count() > 0));
}

void TformAutoConfig::UpdateDeviceButtons() {
    const bool video = lbVideoDevices->currentItem() != nullptr;
    bbTVright->setEnabled(video);
    bbCamRight->setEnabled(video);
    bbTVLeft->setEnabled(lbTVTuner->currentItem() != nullptr);
    bbCamLeft->setEnabled(lbCamera->currentItem() != nullptr);
}

// Name and ordinal are copied into the target at its sorted place. takeItem then removes the item
// from the source and leaves it to be deleted here.
void TformAutoConfig::MoveSelected(DeviceListBox& from, DeviceListBox& to) {
    QListWidgetItem* item = from.currentItem();
    if (item == nullptr)
        return;
    to.AddDevice({item->text().toStdString(), item->data(kOrdinalRole).toInt()});
    delete from.takeItem(from.row(item));
}

void TformAutoConfig::bbTVrightClick() {
    MoveSelected(*lbVideoDevices, *lbTVTuner);
    UpdateDeviceButtons();
}

void TformAutoConfig::bbTVLeftClick() {
    MoveSelected(*lbTVTuner, *lbVideoDevices);
    UpdateDeviceButtons();
}

void TformAutoConfig::bbCamRightClick() {
    MoveSelected(*lbVideoDevices, *lbCamera);
    UpdateDeviceButtons();
}

void TformAutoConfig::bbCamLeftClick() {
    MoveSelected(*lbCamera, *lbVideoDevices);
    UpdateDeviceButtons();
}

// The dialog opens with the kind's default minimum size rather than the record's. Path, subfolder
// choice and size are copied back however the dialog was closed.
void TformAutoConfig::SearchOptionsClick(int fileKind) {
    SearchOptionRecord& record = Options[fileKind];
    TfrmSearchPC dialog(FPrompts, {}, FPaths, this, SearchPCVariant::Options);
    dialog.FileKind = fileKind;
    dialog.MinSizeKB = DefaultMinSizeKB(fileKind);
    dialog.eDirectory->setText(QString::fromStdString(record.Path));
    dialog.CheckBox1->setChecked(record.InSubFolders);
    ShowModal(dialog);
    record.Path = dialog.eDirectory->text().toStdString();
    record.InSubFolders = dialog.CheckBox1->isChecked();
    record.MinSizeKB = dialog.seMin->value();
}

AutoConfigChoices TformAutoConfig::Choices() const {
    AutoConfigChoices choices;
    choices.UserName = dbeUser->text().toStdString();
    choices.Password = DBEdit3->text().toStdString();
    choices.TVTuners = lbTVTuner->Devices();
    choices.Cameras = lbCamera->Devices();
    choices.Search = {ckAudio->isChecked(), ckVideo->isChecked(), ckImage->isChecked()};
    choices.Options = Options;
    return choices;
}

void TformAutoConfig::BitBtn2Click() {
    const AutoConfigChoices choices = Choices();
    // Start is only enabled with both fields filled; this check holds for any other way in.
    if (choices.UserName.empty() || choices.Password.empty())
        return;
    // The account is checked before anything is written. A refused name shows its reason and
    // returns to the account page, leaving devices and searches as chosen.
    if (auto problem = FirstUserProblem(FPaths, choices.UserName)) {
        platform::desktop::ShowErrorBox(FPrompts, *problem);
        ShowPage(kAccountPage);
        return;
    }
    // The dialog stays disabled while the steps run, so Start cannot be pressed a second time
    // meanwhile.
    setEnabled(false);
    RunGuarded(FPrompts, [&] {
        RunAutoConfig(
            choices, FPaths, FSources, ProgressFactory,
            [this](const std::string& text) { platform::desktop::ShowErrorBox(FPrompts, text); },
            [this](const std::string& text) {
                platform::desktop::MessageRequest request;
                request.text = text;
                request.kind = platform::desktop::MessageKind::Information;
                FPrompts.Message(request);
            });
    });
    setEnabled(true);
    accept();
}

// On a platform that shows no windows the flag is neither read nor cleared. Elsewhere it is
// cleared before the wizard opens, so cancelling does not bring the wizard back.
void CheckFirstRun(platform::desktop::Prompts& prompts, QWidget* parent) {
    if (!platform::desktop::ShowsNoWindows(QGuiApplication::platformName().toStdString())) {
        bool first = false;
        RunGuarded(prompts, [&] { first = TakeFirstRunFlag(FirstRunFlagFile()); });
        if (first) {
            TformAutoConfig wizard(prompts, SystemSources(), AppPaths(), parent);
            wizard.exec();
        }
    }
    // A catalogue that cannot be read was told at the start and keeps its lists.
    RunStartupStep("rebuilding the category lists",
                   [] { WriteCategoryLists(AppPaths().AppPath, [](const auto&, const auto&) {}); });
}
