// The window's controls, menus and event wiring.
#include "OstrelMain.h"

#include "AccessBoxes.h"
#include "AccountControls.h"

#include "desktop/ButtonKeys.h"
#include "desktop/EventGuard.h"
#include "desktop/HintPause.h"
#include "desktop/WindowFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHintHidePause = 4500;
constexpr const char* kNameHint = "A user name and password is required for logging into the web server";
constexpr const char* kProfileHint = "Set quality of audio and video streams";
constexpr const char* kCustomHint =
    "Set quality of audio and video streams. Custom profiles can be created with Microsoft's "
    "Windows Media Profile Editor";

QString Latin(const char* text) { return QString::fromLatin1(text); }

QComboBox* ProfileCombo(bool video) {
    QComboBox* box = NewProfileBox(video);
    box->setToolTip(Latin(kProfileHint));
    return box;
}

} // namespace

TfrmOstrelMain::TfrmOstrelMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                               QWidget* parent)
    : QMainWindow(parent), FPrompts(prompts), FPaths(paths) {
    setWindowTitle(QStringLiteral("User Manager"));
    FModel = new platform::desktop::DatasetTableModel(FUsers.Data(), this);
    BuildControls();
    BuildMenus();
    ConnectEditors();
    platform::desktop::FocusedButtonsTakeReturn(*this);
    platform::desktop::FixWindowSize(*this, QSize(678, 472));
    platform::desktop::CentreOnScreen(*this);
    new platform::desktop::HintHidePause(kHintHidePause, this);
    FShowModal = [](QDialog& dialog) { return dialog.exec(); };
    Guarded([this] { FormCreate(); });
}

TfrmOstrelMain::~TfrmOstrelMain() {
    // The grid's model reads FUsers, which is gone before the base class closes the window and
    // the header asks the model for its captions once more: the model goes first.
    delete FModel;
}

void TfrmOstrelMain::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildUserControls(), 1);

    btnAdd = new QPushButton(QStringLiteral("Add User"));
    btnDelete = new QPushButton(QStringLiteral("Delete User"));
    btnSave = new QPushButton(QStringLiteral("Save"));
    bbHelp = new QPushButton(QStringLiteral("Help"));
    btnClose = new QPushButton(QStringLiteral("&Close"));
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAdd, btnDelete, btnSave})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(bbHelp);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top, 1);
    layout->addWidget(BuildPlaylistControls());
    layout->addLayout(buttons);
}

QWidget* TfrmOstrelMain::BuildUserControls() {
    auto* part = new QWidget;
    DBGrid1 = new QTableView;
    DBGrid1->setModel(FModel);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list (arrows move inside it): walking it would make each user current.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setFixedWidth(170);

    DBEdit2 = new QLineEdit;
    DBEdit2->setMaxLength(50);
    DBEdit2->setToolTip(Latin(kNameHint));
    InstallUserNameFilter(*DBEdit2);
    DBEdit3 = new QLineEdit;
    DBEdit3->setMaxLength(50);
    DBEdit3->setEchoMode(QLineEdit::Password);
    DBEdit3->setToolTip(Latin(kNameHint));
    JvDBseDevicePort = new QSpinBox;
    JvDBseDevicePort->setRange(kMinUserPort, kMaxUserPort);
    JvDBseDevicePort->setToolTip(
        QStringLiteral("Port number to use for streaming audio and video over your network for this user"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("Active"));
    DBCheckBox1->setToolTip(QStringLiteral("Enable or disable user access to the web server"));
    DBEdit1 = new QLineEdit;
    DBEdit1->setVisible(false);
    auto* idLabel = new QLabel(QStringLiteral("User ID"));
    idLabel->setVisible(false);
    auto* account = new QFormLayout;
    account->addRow(QStringLiteral("User Name"), DBEdit2);
    account->addRow(QStringLiteral("Password"), DBEdit3);
    account->addRow(QStringLiteral("Port"), JvDBseDevicePort);
    account->addRow(DBCheckBox1);
    account->addRow(idLabel, DBEdit1);

    auto* security = new QGroupBox(QStringLiteral("Security Access"));
    security->setToolTip(QStringLiteral("Set user security access to the web server to individual server pages"));
    AddAccessBoxes(*new QGridLayout(security), cbAccess);

    auto* system = new QGroupBox(QStringLiteral("System Profile"));
    auto* systemForm = new QFormLayout(system);
    dbcbAudioProfiles = ProfileCombo(false);
    dbcbVideoProfiles = ProfileCombo(true);
    systemForm->addRow(QStringLiteral("Audio"), dbcbAudioProfiles);
    systemForm->addRow(QStringLiteral("Video"), dbcbVideoProfiles);

    auto* custom = new QGroupBox(QStringLiteral("Custom Profile"));
    auto* customForm = new QFormLayout(custom);
    auto customRow = [&](QLineEdit*& edit, QPushButton*& button) {
        edit = new QLineEdit;
        edit->setMaxLength(300);
        edit->setToolTip(Latin(kCustomHint));
        button = new QPushButton;
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        button->setFixedWidth(28);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    customForm->addRow(QStringLiteral("Audio"), customRow(dbeCustomAudio, bbCustomAudio));
    customForm->addRow(QStringLiteral("Video"), customRow(dbeCustomVideo, bbCustomVideo));

    auto* right = new QGridLayout;
    right->addLayout(account, 0, 0);
    right->addWidget(security, 0, 1);
    right->addWidget(system, 1, 0);
    right->addWidget(custom, 1, 1);
    auto* layout = new QHBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    layout->addLayout(right, 1);
    return part;
}

QWidget* TfrmOstrelMain::BuildPlaylistControls() {
    auto* part = new QWidget;
    tcPlaylist = new QTabBar;
    tcPlaylist->addTab(QStringLiteral("Audio"));
    tcPlaylist->addTab(QStringLiteral("Video"));
    lvPlayList = new QTreeWidget;
    lvPlayList->setColumnCount(1);
    lvPlayList->setHeaderLabels({QStringLiteral("Playlist")});
    lvPlayList->setRootIsDecorated(false);
    lvPlayList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPlayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPlayList->setSortingEnabled(false);
    btnAddPlayList = new QPushButton(QStringLiteral("Add"));
    btnEditPlayList = new QPushButton(QStringLiteral("Edit"));
    btnCreatePlayList = new QPushButton(QStringLiteral("Create"));
    btnDeletePlayList = new QPushButton(QStringLiteral("Delete"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnAddPlayList, btnEditPlayList, btnCreatePlayList, btnDeletePlayList})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(lvPlayList, 1);
    list->addLayout(buttons);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tcPlaylist);
    layout->addLayout(list);
    part->setFixedHeight(170);
    return part;
}

void TfrmOstrelMain::BuildMenus() {
    auto action = [this](const char* caption, void (TfrmOstrelMain::*handler)()) {
        auto* item = new QAction(Latin(caption), this);
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
        return item;
    };
    miAddUser1 = action("Add User", &TfrmOstrelMain::btnAddClick);
    miHelp1 = action("Help", &TfrmOstrelMain::bbHelpClick);
    miAbout1 = action("About", &TfrmOstrelMain::miAbout1Click);
    miExit1 = action("Exit", &TfrmOstrelMain::btnCloseClick);
    pmApp = new QMenu(this);
    pmApp->addAction(miAddUser1);
    pmApp->addSeparator();
    miSkins1 = pmApp->addMenu(QStringLiteral("Skins"));
    pmApp->addSeparator();
    pmApp->addAction(miHelp1);
    pmApp->addSeparator();
    pmApp->addAction(miAbout1);
    pmApp->addSeparator();
    pmApp->addAction(miExit1);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { Guarded([this] { FormHelp(); }); });

    auto on = [this](QPushButton* button, void (TfrmOstrelMain::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
    };
    on(btnAdd, &TfrmOstrelMain::btnAddClick);
    on(btnDelete, &TfrmOstrelMain::btnDeleteClick);
    on(btnSave, &TfrmOstrelMain::btnSaveClick);
    on(bbHelp, &TfrmOstrelMain::bbHelpClick);
    on(btnClose, &TfrmOstrelMain::btnCloseClick);
    on(bbCustomAudio, &TfrmOstrelMain::bbCustomAudioClick);
    on(bbCustomVideo, &TfrmOstrelMain::bbCustomVideoClick);
    on(btnAddPlayList, &TfrmOstrelMain::btnAddPlayListClick);
    on(btnEditPlayList, &TfrmOstrelMain::btnEditPlayListClick);
    on(btnCreatePlayList, &TfrmOstrelMain::btnCreatePlayListClick);
    on(btnDeletePlayList, &TfrmOstrelMain::btnDeletePlayListClick);
    connect(tcPlaylist, &QTabBar::currentChanged, this,
            [this](int index) { Guarded([=, this] { tcPlaylistChange(index); }); });
    connect(lvPlayList, &QTreeWidget::itemSelectionChanged, this, [this] { lvPlayListChange(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!FSyncingGrid && current.isValid())
                    Guarded([=, this] { DBGrid1RowChange(current.row()); });
            });
}

void TfrmOstrelMain::ConnectEditors() {
    connect(DBEdit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        Edited([&] { FUsers.EditString("Username", text.toStdString()); });
    });
    connect(DBEdit3, &QLineEdit::textEdited, this, [this](const QString& text) {
        Edited([&] { FUsers.EditPassword(text.toStdString()); });
    });
    connect(JvDBseDevicePort, &QSpinBox::valueChanged, this,
            [this](int value) { Edited([&] { FUsers.EditPort(value); }); });
    connect(DBCheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { Edited([&] { FUsers.EditBoolean("UserActive", on); }); });
    for (std::size_t i = 0; i < cbAccess.size(); ++i) {
        const char* field = kAccessBoxes[i].Field;
        connect(cbAccess[i], &QCheckBox::toggled, this,
                [this, field](bool on) { Edited([&] { FUsers.EditBoolean(field, on); }); });
    }
    auto text = [this](auto* sender, auto signal, const char* field) {
        connect(sender, signal, this, [this, field](const QString& value) {
            Edited([&] { FUsers.EditString(field, value.toStdString()); });
        });
    };
    text(dbcbAudioProfiles, &QComboBox::currentTextChanged, "AudioProfile");
    text(dbcbVideoProfiles, &QComboBox::currentTextChanged, "VideoProfile");
    text(dbeCustomAudio, &QLineEdit::textEdited, "CustomAudProfile");
    text(dbeCustomVideo, &QLineEdit::textEdited, "CustomVidProfile");
}

void TfrmOstrelMain::Edited(const std::function<void()>& change) {
    if (FFilling)
        return;
    Guarded(change);
}

void TfrmOstrelMain::Guarded(const std::function<void()>& handler) {
    platform::desktop::RunGuarded(FPrompts, handler);
}

void TfrmOstrelMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (!platform::desktop::RunGuarded(FPrompts, [&] { FormClose(canClose); }))
        canClose = false;
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmOstrelMain::contextMenuEvent(QContextMenuEvent* event) {
    // Over an edit box its own menu is left alone.
    QWidget* under = childAt(mapFromGlobal(event->globalPos()));
    if (qobject_cast<QLineEdit*>(under) != nullptr || qobject_cast<QSpinBox*>(under) != nullptr)
        return;
    pmApp->popup(event->globalPos());
}
