// The window's controls, menus and event wiring.
#include "ShelvorMain.h"

#include "MediaProbe.h"
#include "TextColorIcons.h"

#include "desktop/ButtonKeys.h"
#include "desktop/EventGuard.h"
#include "desktop/OwnColors.h"
#include "desktop/WindowFrame.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmShelvorMain::TfrmShelvorMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                                 std::unique_ptr<platform::media::Player> player, QWidget* parent)
    : QMainWindow(parent), FPrompts(prompts), FPaths(paths), FPlayer(std::move(player)),
      FPlayback(*FPlayer, *this, [](const std::filesystem::path& file) { return ProbeMediaFile(file); }) {
    setWindowTitle(QStringLiteral("Media Library"));
    resize(826, 551);
    platform::desktop::CentreOnScreen(*this);
    FModel = new LibraryTableModel(FLibrary.Data(), this);
    FModel->SetErrorHandler([this](std::exception_ptr error) {
        platform::desktop::ShowDefaultError(FPrompts, error);
    });
    BuildControls();
    platform::desktop::FocusedButtonsTakeReturn(*this);
    BuildMenus();
    ConnectHandlers();
    // The slider tells the truth from the start, not only once a file was loaded.
    ShowVolume(FPlayer->Volume());
    FPlayer->SetColorControls({.brightness = 750, .contrast = 10000, .hue = 0, .saturation = 10000,
                               .sharpness = 5, .gamma = 1, .enabled = true});
    FShowModal = [](QDialog& dialog) { dialog.exec(); };
    Guarded([this] { FormCreate(); });
}

TfrmShelvorMain::~TfrmShelvorMain() {
    FPlayer->SetEndOfStreamHandler(nullptr);
    FPlayer->Clear();
}

void TfrmShelvorMain::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    eFind = new QLineEdit;
    bbFind = new QPushButton(QStringLiteral("Find"));
    bbFind->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Clear"));
    BitBtn2 = new QPushButton(QStringLiteral("Folders"));
    // The folder-list dialog is kept out of reach of the user.
    BitBtn2->setVisible(false);
    auto* topBar = new QHBoxLayout;
    topBar->addWidget(eFind, 1);
    topBar->addWidget(bbFind);
    topBar->addWidget(BitBtn3);
    topBar->addWidget(BitBtn2);

    tvMedia = new QTreeWidget;
    tvMedia->setHeaderHidden(true);
    tvMedia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* node : {"Audio", "Video", "Image"})
        tvMedia->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(node)}));

    dbgLib = new QTableView;
    dbgLib->setModel(FModel);
    dbgLib->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLib->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click plays the row; an edit starts with F2, with typing, or with a click on the
    // current cell, so that starting one never starts the player moving the current row.
    dbgLib->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    dbgLib->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgLib->horizontalHeader()->setSectionsClickable(true);
    dbgLib->horizontalHeader()->setCursor(Qt::PointingHandCursor); // titles sort on a click
    dbgLib->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgLib->setWordWrap(false); // a long full path is cut at the cell's edge, on one line
    dbgLib->installEventFilter(this);
    dbgLib->viewport()->installEventFilter(this);
    stRecordCount = new QLabel;

    Panel2 = new QWidget;
    Panel2->setAutoFillBackground(true);
    // Black under every skin, as a video picture's surround is.
    platform::desktop::SetOwnColors(*Panel2, {QColor(Qt::black), std::nullopt});
    Panel2->setMinimumHeight(120);
    FVideoCursor = new CursorHider(*Panel2, std::chrono::milliseconds(3000));
    Image1 = new QLabel;
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setVisible(false);
    auto* previewContent = new QWidget;
    auto* previewLayout = new QVBoxLayout(previewContent);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    previewLayout->addWidget(Panel2, 1);
    previewLayout->addWidget(Image1, 0, Qt::AlignLeft | Qt::AlignTop);
    previewLayout->addStretch(0);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setWidget(previewContent);
    SetPreviewScrollBars(Qt::ScrollBarAlwaysOff); // the video panel is shown first

    auto* gridPart = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPart);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(dbgLib, 1);
    gridLayout->addWidget(stRecordCount);
    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->addWidget(gridPart);
    Splitter2->addWidget(ScrollBox1);
    Splitter2->setStretchFactor(0, 2);
    Splitter2->setStretchFactor(1, 1);

    DSTrackBar1 = new QSlider(Qt::Horizontal);
    DSTrackBar1->setToolTip(QStringLiteral("Seek"));
    SoundLevel = new QSlider(Qt::Horizontal);
    SoundLevel->setToolTip(QStringLiteral("Volume"));
    SoundLevel->setRange(0, platform::media::kFullVolume);
    SoundLevel->setMaximumWidth(120);
    // The platform's own media symbols, so the buttons look like every other player's, in the
    // buttons' text colour, so that a dark skin does not hide them.
    auto makeButton = [this](QStyle::StandardPixmap icon, const char* hint) {
        auto* button = new QPushButton(style()->standardIcon(icon), QString());
        button->setToolTip(QString::fromLatin1(hint));
        button->setAccessibleName(QString::fromLatin1(hint));
        ShowIconInTextColor(*button);
        return button;
    };
    bbPrior = makeButton(QStyle::SP_MediaSkipBackward, "Prior file");
    bbPlay = makeButton(QStyle::SP_MediaPlay, "Play");
    BitBtn8 = makeButton(QStyle::SP_MediaPause, "Pause");
    BitBtn7 = makeButton(QStyle::SP_MediaStop, "Stop");
    bbNext = makeButton(QStyle::SP_MediaSkipForward, "Next file");
    auto* playerBar = new QHBoxLayout;
    for (QPushButton* button : {bbPrior, bbPlay, BitBtn8, BitBtn7, bbNext})
        playerBar->addWidget(button);
    playerBar->addWidget(DSTrackBar1, 1);
    playerBar->addWidget(SoundLevel);

    auto* rightPart = new QWidget;
    auto* rightLayout = new QVBoxLayout(rightPart);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Splitter2, 1);
    rightLayout->addLayout(playerBar);
    auto* mainSplitter = new QSplitter(Qt::Horizontal);
    mainSplitter->addWidget(tvMedia);
    mainSplitter->addWidget(rightPart);
    mainSplitter->setStretchFactor(1, 1);
    mainSplitter->setSizes({140, 686});

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(topBar);
    layout->addWidget(mainSplitter, 1);

    FPlayerTimer = new QTimer(this);
    FPlayerTimer->setInterval(200);
}

void TfrmShelvorMain::BuildMenus() {
    auto action = [this](const char* caption, void (TfrmShelvorMain::*handler)()) {
        auto* item = new QAction(QString::fromLatin1(caption), this);
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
        return item;
    };
    miSearchComputer1 = action("Search Computer...", &TfrmShelvorMain::miSearchComputer1Click);
    miAddFile1 = action("Add File...", &TfrmShelvorMain::miAddFile1Click);
    miFileTypes1 = action("File Types...", &TfrmShelvorMain::miFileTypes1Click);
    miRemoveAll1 = action("Remove All Files from Library", &TfrmShelvorMain::miRemoveAll1Click);
    miRemoveMissing1 = action("Remove Missing Files", &TfrmShelvorMain::miRemoveMissing1Click);
    miDelete1 = action("Remove selected file(s) from Library", &TfrmShelvorMain::miDelete1Click);
    miEditCategory1 = action("Edit Category...", &TfrmShelvorMain::miEditCategory1Click);
    miEditCategory1->setEnabled(false);
    miMedialLibHelp = action("Media Library Help", &TfrmShelvorMain::miMedialLibHelpClick);
    miAbout = action("About", &TfrmShelvorMain::miAboutClick);
    miExit = action("Exit", &TfrmShelvorMain::bbCloseClick);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(miSearchComputer1);
    file->addAction(miAddFile1);
    file->addAction(miFileTypes1);
    file->addSeparator();
    file->addAction(miRemoveAll1);
    file->addAction(miRemoveMissing1);
    file->addSeparator()->setVisible(false);
    miSkins = file->addMenu(QStringLiteral("Skins"));
    miSkins->menuAction()->setVisible(false);
    file->addSeparator();
    file->addAction(miExit);
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(miMedialLibHelp);
    help->addSeparator();
    help->addAction(miAbout);

    pmLib = new QMenu(this);
    pmLib->addAction(miSearchComputer1);
    pmLib->addAction(miAddFile1);
    pmLib->addSeparator();
    pmLib->addAction(miRemoveAll1);
    pmLib->addAction(miDelete1);
    pmLib->addAction(action("Remove Missing Files from Library", &TfrmShelvorMain::miRemoveMissing1Click));
    pmLib->addSeparator();
    pmLib->addAction(miEditCategory1);
    pmLib->addSeparator();
    pmLib->addAction(miExit);

    pmApp = new QMenu(this);
    pmSkins = pmApp->addMenu(QStringLiteral("Skins"));
    pmApp->addSeparator();
    pmApp->addAction(action("Help", &TfrmShelvorMain::miMedialLibHelpClick));
    pmApp->addSeparator();
    pmApp->addAction(miAbout);
    pmApp->addSeparator();
    pmApp->addAction(miExit);

    auto* help1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help1, &QShortcut::activated, this, [this] { Guarded([this] { FormHelp(); }); });
}

void TfrmShelvorMain::ConnectHandlers() {
    auto on = [this](auto* sender, auto signal, void (TfrmShelvorMain::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
    };
    on(bbFind, &QPushButton::clicked, &TfrmShelvorMain::bbFindClick);
    on(eFind, &QLineEdit::returnPressed, &TfrmShelvorMain::bbFindClick);
    on(BitBtn3, &QPushButton::clicked, &TfrmShelvorMain::BitBtn3Click);
    on(BitBtn2, &QPushButton::clicked, &TfrmShelvorMain::BitBtn2Click);
    on(tvMedia, &QTreeWidget::currentItemChanged, &TfrmShelvorMain::tvMediaChange);
    on(bbPrior, &QPushButton::clicked, &TfrmShelvorMain::bbPriorClick);
    on(bbPlay, &QPushButton::clicked, &TfrmShelvorMain::bbPlayClick);
    on(BitBtn8, &QPushButton::clicked, &TfrmShelvorMain::BitBtn8Click);
    on(BitBtn7, &QPushButton::clicked, &TfrmShelvorMain::BitBtn7Click);
    on(bbNext, &QPushButton::clicked, &TfrmShelvorMain::bbNextClick);
    on(dbgLib, &QTableView::doubleClicked, &TfrmShelvorMain::dbgLibDblClick);
    on(dbgLib, &QTableView::clicked, &TfrmShelvorMain::dbgLibCellClick);
    connect(dbgLib->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([=, this] { dbgLibTitleClick(column); }); });
    connect(dbgLib, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmLib->popup(dbgLib->viewport()->mapToGlobal(at)); });
    connect(dbgLib->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (FSyncingGrid || !current.isValid() || !FLibrary.Active())
                    return;
                Guarded([=, this] {
                    cdsLib().SetRecNo(current.row() + 1);
                    cdsLibAfterScroll();
                });
            });
    // The model shows its rows again by itself after an edit moved one (under a sort order or
    // out of a filter); the grid then goes back to the cursor's row.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        if (!FSyncingGrid)
            SyncGridToCursor();
    });
    // An editor writes the row it was opened on; the player may have moved the cursor on since.
    connect(dbgLib->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            [this] { Guarded([this] { ReturnCursorToPlayer(); }); });
    connect(dbgLib->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { Guarded([this] { GridCatchesUpAfterEdit(); }); }, Qt::QueuedConnection);
    connect(SoundLevel, &QSlider::valueChanged, this,
            [this](int value) { Guarded([=, this] { SoundLevelChange(value); }); });
    connect(DSTrackBar1, &QSlider::sliderPressed, this, [this] { FSeeking = true; });
    connect(DSTrackBar1, &QSlider::sliderReleased, this, [this] {
        FSeeking = false;
        Guarded([this] { FPlayer->Seek(std::chrono::milliseconds(DSTrackBar1->value())); });
    });
    connect(FPlayerTimer, &QTimer::timeout, this, [this] {
        Guarded([this] {
            FPlayer->PollEvents();
            UpdateSeekBar();
            UpdateScreenSaver();
        });
    });
    FPlayer->SetEndOfStreamHandler([this] { FilterGraph1GraphComplete(); });
    FPlayerTimer->start();
}

void TfrmShelvorMain::Guarded(const std::function<void()>& handler) {
    platform::desktop::RunGuarded(FPrompts, handler);
}

void TfrmShelvorMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        Guarded([this] { FormShow(); });
    }
}

void TfrmShelvorMain::closeEvent(QCloseEvent* event) {
    // Rows the catalogue could not take stay in the window rather than going with it.
    if (!platform::desktop::RunGuarded(FPrompts, [this] { SaveLibrary(); })) {
        event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TfrmShelvorMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TfrmShelvorMain::contextMenuEvent(QContextMenuEvent* event) {
    // Over an edit control the control's own menu is left alone.
    if (qobject_cast<QLineEdit*>(childAt(mapFromGlobal(event->globalPos()))) != nullptr)
        return;
    pmApp->popup(event->globalPos());
}

bool TfrmShelvorMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgLib && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Guarded([this] { dbgLibKeyDelete(); });
        return true;
    }
    if (watched == dbgLib->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        Guarded([=, this] { dbgLibMouseUp(modifiers); });
    }
    return QMainWindow::eventFilter(watched, event);
}
