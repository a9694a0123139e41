// The window's controls, menus and event wiring.
#include "FormRemoteMain.h"

#include "ColorPickerDialog.h"
#include "TextColorIcons.h"

#include "data/IniFile.h"
#include "desktop/ButtonKeys.h"
#include "desktop/EventGuard.h"
#include "desktop/WindowFrame.h"
#include "desktop/WindowPlacement.h"
#include "files/PathNames.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void ArrowSpinBox::stepBy(int steps) {
    QSpinBox::stepBy(steps);
    if (OnArrowClick)
        OnArrowClick();
}

TFormRemoteMain::TFormRemoteMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths, QWidget* parent)
    : QMainWindow(parent), FPrompts(prompts), FPaths(paths), FDocument(paths),
      FPluginCommands(prompts, paths.PluginsPath) {
    setObjectName(QStringLiteral("FormRemoteMain"));
    setWindowTitle(QStringLiteral("Remote Control Editor"));
    resize(700, 622);
    platform::desktop::CentreOnScreen(*this);
    FModel = new platform::desktop::DatasetTableModel(FDocument.cdsCodeData, this);
    FModel->SetErrorHandler([this](std::exception_ptr error) { platform::desktop::ShowDefaultError(FPrompts, error); });
    BuildActions();
    BuildControls();
    platform::desktop::FocusedButtonsTakeReturn(*this);
    ConnectHandlers();
    FPickColor = [this](const QColor& color) { return PickColor(color, this); };
    FPickFont = [this](const QFont& font) -> std::optional<QFont> {
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, font, this);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    };
    Guarded([this] { FormCreate(); });
}

TFormRemoteMain::~TFormRemoteMain() {
    // The grid's model reads FDocument, which is gone before the base class closes the window and
    // the header asks the model for its captions once more: the model goes first.
    delete FModel;
}

void TFormRemoteMain::BuildActions() {
    auto action = [this](const char* caption, QStyle::StandardPixmap icon) {
        return new QAction(style()->standardIcon(icon), QString::fromLatin1(caption), this);
    };
    actOpenRemote = action("Open Remote", QStyle::SP_DialogOpenButton);
    actNewPlugin = new QAction(QStringLiteral("Plugin"), this);
    actNewTVTuner = new QAction(QStringLiteral("TV Tuner"), this);
    actSave = action("Save", QStyle::SP_DialogSaveButton);
    actAddItem = action("Add Item", QStyle::SP_FileDialogNewFolder);
    actAddLabel = new QAction(QStringLiteral("Label"), this);
    actAddButton = new QAction(QStringLiteral("Button"), this);
    actAddImage = new QAction(QStringLiteral("Image"), this);
    actAddChannelEditor = new QAction(QStringLiteral("Channel Editor"), this);
    actAddChannelChanger = new QAction(QStringLiteral("Channel Changer"), this);
    actDeleteItem = action("Delete Item", QStyle::SP_TrashIcon);
    actHelp = action("Help", QStyle::SP_DialogHelpButton);
    actExit = action("Exit", QStyle::SP_DialogCloseButton);
    miAbout = new QAction(QStringLiteral("About"), this);
    miColor = new QAction(QStringLiteral("Color"), this);
    miFont = new QAction(QStringLiteral("Font"), this);
    miFontColor = new QAction(QStringLiteral("Font Color"), this);
    for (QAction* start : {actSave, actAddItem, actDeleteItem})
        start->setEnabled(false);

    auto* newMenu = new QMenu(this);
    newMenu->addAction(actNewPlugin);
    newMenu->addAction(actNewTVTuner);
    auto* addMenu = new QMenu(this);
    for (QAction* add : {actAddLabel, actAddButton, actAddImage, actAddChannelEditor, actAddChannelChanger})
        addMenu->addAction(add);
    pmItem = new QMenu(this);
    pmItem->addAction(miColor);
    pmItem->addAction(miFont);
    pmItem->addAction(miFontColor);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(actOpenRemote);
    QMenu* fileNew = file->addMenu(QStringLiteral("New Remote"));
    fileNew->addAction(actNewPlugin);
    fileNew->addAction(actNewTVTuner);
    file->addSeparator();
    file->addAction(actExit);
    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    miSkins = options->addMenu(QStringLiteral("Skins"));
    pmApp = new QMenu(this);
    pmSkins = pmApp->addMenu(QStringLiteral("Skins"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    // The menu's "Help" has no action of its own; the toolbar's button opens the topic.
    help->addAction(QStringLiteral("Help"));
    help->addAction(miAbout);

    QToolBar* toolbar = addToolBar(QStringLiteral("Commands"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->addAction(actOpenRemote);
    auto* newButton = new QToolButton;
    newButton->setText(QStringLiteral("New Remote"));
    newButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    // The platform's page and close symbols are single-coloured and fade into one look or
    // another (a white page on a light tool bar, a black cross on a dark one).
    ShowIconInTextColor(*newButton);
    newButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    newButton->setMenu(newMenu);
    newButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(newButton);
    toolbar->addAction(actSave);
    auto* addButton = new QToolButton;
    addButton->setDefaultAction(actAddItem);
    addButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addButton->setMenu(addMenu);
    addButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolbar->addWidget(addButton);
    toolbar->addAction(actDeleteItem);
    toolbar->addAction(actHelp);
    toolbar->addAction(actExit);
    ShowIconInTextColor(*actExit, *toolbar);
    statusBar();
}

void TFormRemoteMain::BuildControls() {
    auto edit = [] { return new QLineEdit; };
    auto spin = [] {
        auto* box = new ArrowSpinBox;
        box->setRange(-10000, 10000);
        return box;
    };
    lType = new QLabel(QStringLiteral("Type"));
    dbType = edit();
    dbType->setReadOnly(true);
    dbType->setEnabled(false);
    lChannel = new QLabel(QStringLiteral("Channel"));
    dbChannel = edit();
    dbChannel->setMaxLength(10);
    lHint = new QLabel(QStringLiteral("Hint"));
    dbHint = edit();
    dbHint->setMaxLength(50);
    lText = new QLabel(QStringLiteral("Text"));
    dbText = edit();
    dbText->setMaxLength(50);
    lEditor = new QLabel(QStringLiteral("Editor"));
    dbEditor = new QComboBox;
    dbEditor->setEditable(true);
    lTop = new QLabel(QStringLiteral("Top"));
    dbseTop = spin();
    lLeft = new QLabel(QStringLiteral("Left"));
    dbseLeft = spin();
    lHeight = new QLabel(QStringLiteral("Height"));
    dbseHeight = spin();
    lWidth = new QLabel(QStringLiteral("Width"));
    dbseWidth = spin();
    lImage = new QLabel(QStringLiteral("Image"));
    dbImage = edit();
    bbSelectImage = new QToolButton;
    bbSelectImage->setText(QStringLiteral("..."));
    lCode = new QLabel(QStringLiteral("Code"));
    dbCode = new QPlainTextEdit;
    dbCode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbCode->setMaximumHeight(70);
    bbTestcode = new QPushButton(QStringLiteral("Test Code"));
    bbLearnCode = new QPushButton(QStringLiteral("Learn Code"));
    bbSettings = new QToolButton;
    bbSettings->setText(QStringLiteral("Settings"));
    bbSettings->setMenu(pmItem);
    bbSettings->setPopupMode(QToolButton::InstantPopup);

    DBGrid1 = new QTableView;
    DBGrid1->setModel(FModel);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list (arrows move inside it) instead of walking every item's cells.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->verticalHeader()->setVisible(false);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* properties = new QGridLayout;
    int row = 0;
    auto put = [&](QLabel* label, QWidget* box, QWidget* extra = nullptr) {
        properties->addWidget(label, row, 0);
        properties->addWidget(box, row, 1, 1, extra ? 1 : 2);
        if (extra)
            properties->addWidget(extra, row, 2);
        ++row;
    };
    put(lType, dbType);
    put(lText, dbText);
    put(lChannel, dbChannel);
    put(lHint, dbHint);
    put(lEditor, dbEditor);
    put(lImage, dbImage, bbSelectImage);
    auto* bounds = new QGridLayout;
    bounds->addWidget(lTop, 0, 0);
    bounds->addWidget(dbseTop, 0, 1);
    bounds->addWidget(lLeft, 0, 2);
    bounds->addWidget(dbseLeft, 0, 3);
    bounds->addWidget(lHeight, 1, 0);
    bounds->addWidget(dbseHeight, 1, 1);
    bounds->addWidget(lWidth, 1, 2);
    bounds->addWidget(dbseWidth, 1, 3);
    properties->addLayout(bounds, row++, 0, 1, 3);
    properties->addWidget(lCode, row++, 0, 1, 3);
    properties->addWidget(dbCode, row++, 0, 1, 3);
    auto* codeButtons = new QHBoxLayout;
    codeButtons->addWidget(bbTestcode);
    codeButtons->addWidget(bbLearnCode);
    codeButtons->addWidget(bbSettings);
    properties->addLayout(codeButtons, row++, 0, 1, 3);

    auto* remoteGroup = new QGroupBox(QStringLiteral("Remote"));
    auto* remoteLayout = new QVBoxLayout(remoteGroup);
    remoteLayout->addLayout(properties);
    remoteLayout->addWidget(DBGrid1, 1);

    Canvas = new RemoteCanvas;
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setWidget(Canvas);
    ScrollBox1->setWidgetResizable(true);

    gbRemoteType = new QGroupBox;
    lRemoteType = new QLabel(QStringLiteral("Remote Type"));
    cbRemoteType = new QComboBox;
    cbRemoteType->addItems({QStringLiteral("TV Tuner Card"), QStringLiteral("Plugin")});
    cbRemoteType->setCurrentIndex(-1);
    lBGImage = new QLabel(QStringLiteral("Remote Image"));
    eBGImage = edit();
    bbBGImage = new QToolButton;
    bbBGImage->setText(QStringLiteral("..."));
    auto* typeLayout = new QGridLayout(gbRemoteType);
    typeLayout->addWidget(lRemoteType, 0, 0);
    typeLayout->addWidget(cbRemoteType, 0, 1, 1, 2);
    typeLayout->addWidget(lBGImage, 1, 0);
    typeLayout->addWidget(eBGImage, 1, 1);
    typeLayout->addWidget(bbBGImage, 1, 2);
    gbPlugin = new QGroupBox;
    lPlugins = new QLabel(QStringLiteral("Remote Plugin"));
    cbPlugins = new QComboBox;
    bbConfigurePlugin = new QPushButton(QStringLiteral("Configure"));
    auto* pluginLayout = new QHBoxLayout(gbPlugin);
    pluginLayout->addWidget(lPlugins);
    pluginLayout->addWidget(cbPlugins, 1);
    pluginLayout->addWidget(bbConfigurePlugin);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(ScrollBox1, 1);
    rightLayout->addWidget(gbPlugin);
    rightLayout->addWidget(gbRemoteType);
    auto* splitter = new QSplitter;
    splitter->addWidget(remoteGroup);
    splitter->addWidget(right);
    splitter->setSizes({330, 370});
    setCentralWidget(splitter);

    // What is disabled until a layout is open.
    for (QWidget* start : std::initializer_list<QWidget*>{
             gbRemoteType, lRemoteType, cbRemoteType, lBGImage, eBGImage, lPlugins, cbPlugins,
             bbConfigurePlugin, dbseTop, dbseLeft, dbseHeight, dbseWidth, bbBGImage, bbSelectImage,
             bbTestcode, bbLearnCode})
        start->setEnabled(false);
}

void TFormRemoteMain::ConnectHandlers() {
    auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
    };
    on(actOpenRemote, &QAction::triggered, &TFormRemoteMain::actOpenRemoteExecute);
    connect(actNewPlugin, &QAction::triggered, this, [this] { Guarded([this] { NewRemote(PluginBuiltInRemote()); }); });
    connect(actNewTVTuner, &QAction::triggered, this, [this] { Guarded([this] { NewRemote(TunerBuiltInRemote()); }); });
    on(actSave, &QAction::triggered, &TFormRemoteMain::actSaveExecute);
    const std::pair<QAction*, NewRemoteItem> adds[] = {
        {actAddItem, NewRemoteItem::Button},           {actAddLabel, NewRemoteItem::Label},
        {actAddButton, NewRemoteItem::Button},         {actAddImage, NewRemoteItem::Image},
        {actAddChannelEditor, NewRemoteItem::ChannelEditor}, {actAddChannelChanger, NewRemoteItem::ChannelChanger},
    };
    for (const auto& add : adds) {
        const NewRemoteItem kind = add.second;
        connect(add.first, &QAction::triggered, this, [this, kind] { Guarded([=, this] { AddItem(kind); }); });
    }
    on(actDeleteItem, &QAction::triggered, &TFormRemoteMain::actDeleteItemExecute);
    on(actHelp, &QAction::triggered, &TFormRemoteMain::FormHelp);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    on(miAbout, &QAction::triggered, &TFormRemoteMain::miAboutClick);
    on(miColor, &QAction::triggered, &TFormRemoteMain::miColorClick);
    on(miFont, &QAction::triggered, &TFormRemoteMain::miFontClick);
    on(miFontColor, &QAction::triggered, &TFormRemoteMain::miFontColorClick);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    on(help, &QShortcut::activated, &TFormRemoteMain::FormHelp);

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (FFilling || !current.isValid())
                    return;
                Guarded([=, this] {
                    FDocument.cdsCodeData.SetRecNo(current.row() + 1);
                    cdsCodeDataAfterScroll();
                });
            });
    auto textField = [this](QLineEdit* box, const char* field, bool appliesText) {
        connect(box, &QLineEdit::textEdited, this, [=, this](const QString& text) {
            if (FFilling)
                return;
            Guarded([=, this] {
                StoreItemString(field, text.toStdString());
                if (appliesText)
                    dbTextChange();
            });
        });
    };
    textField(dbText, "Text", true);
    textField(dbHint, "Hint", true);
    textField(dbChannel, "Channel", false);
    textField(dbImage, "ImageFile", false);
    // Only the user's choice or typing reaches the row: the list also changes as channel
    // boxes are created.
    auto editorChosen = [this](const QString& text) {
        if (!FFilling)
            Guarded([=, this] { StoreItemString("Editor", text.toStdString()); });
    };
    connect(dbEditor, &QComboBox::textActivated, this, editorChosen);
    connect(dbEditor->lineEdit(), &QLineEdit::textEdited, this, editorChosen);
    connect(dbCode, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling)
            Guarded([this] { StoreItemString("Code", dbCode->toPlainText().toStdString()); });
    });
    const std::pair<ArrowSpinBox*, const char*> spins[] = {
        {dbseTop, "Top"}, {dbseLeft, "Left"}, {dbseHeight, "Height"}, {dbseWidth, "Width"}};
    for (const auto& spin : spins) {
        ArrowSpinBox* box = spin.first;
        const char* field = spin.second;
        connect(box, &QSpinBox::valueChanged, this, [this, field](int value) {
            if (!FFilling)
                Guarded([=, this] { FDocument.SetItemInteger(field, value); });
        });
        box->OnArrowClick = [this] {
            if (!FFilling)
                Guarded([this] { dbseTopTopClick(); });
        };
    }
    // Any key in a property box marks the layout changed, whatever the key does.
    for (QWidget* box : std::initializer_list<QWidget*>{dbChannel, dbHint, dbText, dbEditor, dbEditor->lineEdit(),
                                                        dbImage, dbCode, dbseTop, dbseLeft, dbseHeight, dbseWidth})
        box->installEventFilter(this);
    on(bbSelectImage, &QToolButton::clicked, &TFormRemoteMain::bbSelectImageClick);
    on(bbBGImage, &QToolButton::clicked, &TFormRemoteMain::bbBGImageClick);
    connect(eBGImage, &QLineEdit::textChanged, this, [this] {
        if (!FFilling)
            Guarded([this] { eBGImageChange(); });
    });
    connect(cbRemoteType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            Guarded([this] { cbRemoteTypeChange(); });
    });
    connect(cbPlugins, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            Guarded([this] { cbPluginsChange(); });
    });
    on(bbTestcode, &QPushButton::clicked, &TFormRemoteMain::bbTestcodeClick);
    on(bbLearnCode, &QPushButton::clicked, &TFormRemoteMain::bbLearnCodeClick);
    on(bbConfigurePlugin, &QPushButton::clicked, &TFormRemoteMain::bbConfigurePluginClick);
    Canvas->OnEndDock = [this](QWidget& control) { Guarded([&, this] { ControlEndDock(control); }); };
    Canvas->OnContextMenu = [this](QWidget& control, const QPoint& at) {
        Guarded([&, this] { GenContextPopup(control, at); });
    };
}

void TFormRemoteMain::Guarded(const std::function<void()>& handler) {
    platform::desktop::RunGuarded(FPrompts, handler);
}

void TFormRemoteMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        Guarded([this] {
            const platform::data::IniFile ini(FPaths.MainIniFile);
            platform::desktop::RestoreWindowPlacement(*this, ini, "FormRemoteMain");
        });
    }
}

void TFormRemoteMain::closeEvent(QCloseEvent* event) {
    bool stay = false;
    // A save that was asked for and failed keeps the window, and the changes with it.
    const bool asked = platform::desktop::RunGuarded(
        FPrompts, [&] { stay = AskSaveChanges() == platform::desktop::Button::Cancel; });
    if (!asked)
        stay = true;
    if (stay) {
        event->ignore();
        return;
    }
    // A main.ini holding only this window's placement would keep the server and the library
    // manager from exporting the full one, so the placement goes only into an existing file.
    Guarded([this] {
        if (!platform::files::ExistsNoCase(FPaths.MainIniFile))
            return;
        platform::data::IniFile ini(FPaths.MainIniFile);
        platform::desktop::SaveWindowPlacement(*this, ini, "FormRemoteMain");
    });
    QMainWindow::closeEvent(event);
}

bool TFormRemoteMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        dbTextKeyDown();
    return QMainWindow::eventFilter(watched, event);
}

void TFormRemoteMain::contextMenuEvent(QContextMenuEvent* event) {
    // Over an edit control the control's own menu is left alone.
    QWidget* under = childAt(mapFromGlobal(event->globalPos()));
    if (qobject_cast<QLineEdit*>(under) != nullptr || qobject_cast<QPlainTextEdit*>(under) != nullptr)
        return;
    pmApp->popup(event->globalPos());
}
