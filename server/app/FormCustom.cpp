/*
 * Builds the server's main window and starts the server from its constructor. The constructor sets
 * up the companion starts, places every control at a fixed pixel position, adds the context menu
 * and the notification-area icon, then calls Startup. Startup drives ServerCore step by step and
 * fills the three status panels (port, SSL, connections) and the address labels between the steps.
 * Data-file notices and connection counts arrive on other threads and are queued onto the main
 * thread. closeEvent shuts the core down once, guarded by FClosed, and then hands over to
 * onClosed.
 */
#include "FormCustom.h"

#include "AboutBox.h"
#include "AppLog.h"
#include "AppPaths.h"
#include "SkinMenu.h"

#include "desktop/ButtonKeys.h"
#include "desktop/HelpPages.h"
#include "desktop/HintPause.h"
#include "desktop/UrlLabel.h"
#include "desktop/WindowFrame.h"
#include "desktop/WrappingStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>

#include <filesystem>

namespace {

// The client area is fixed at this size; the button column's height in CreateControls comes from
// the button constants: 7 × 28 + 6 × 4 = 220.
constexpr int kClientWidth = 334;
constexpr int kClientHeight = 409;
constexpr int kButtonWidth = 142;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 4;
constexpr int kHintHidePause = 3000;
// Between the address panel and the status bar.
constexpr int kAddressesBottomGap = 3;
const char* const kTrayHint = "Halvik Media Server";

// The default for FormCustomOptions::startProgram when the caller leaves it empty; it passes both
// arguments on unchanged.
bool StartDetached(const std::string& programFile, const std::string& qtPlatform) {
    return StartCompanionProgram(programFile, qtPlatform);
}

// How long the status bar names a companion's VNC port.
constexpr int kCompanionNoticeMs = 60000;

// The SSL panel: the port only while HTTPS listens on it, else that it is off and, in short,
// why; the hint tells the whole of it.
struct SslPanel {
    QString text;
    QString hint;
};

// As rich text, which a tooltip wraps to its width; a plain one stays one long line.
QString WrappedHint(const QString& text) {
    // Escaping keeps a problem text with "<" or "&" in it from being read as markup inside the
    // rich-text tooltip.
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Maps each listener state to the panel text and the full hint. Example: Listening on 8443 with no
// problem gives "SSL Port: 8443" and the hint "HTTPS listens on port 8443". Off, and any state the
// switch does not return for, ends at the "SSL: off" pair below.
SslPanel DescribeHttps(const ListenerStatus& https) {
    using State = ListenerStatus::State;
    const QString port = QString::number(https.port);
    const QString problem = QString::fromStdString(https.problem);
    switch (https.state) {
    case State::Listening:
        return {QStringLiteral("SSL Port: ") + port,
                WrappedHint(QStringLiteral("HTTPS listens on port ") + port +
                            (problem.isEmpty() ? QString() : QStringLiteral(". ") + problem))};
    case State::PortUnusable:
        return {QStringLiteral("SSL: ") + port + QStringLiteral(" unusable"),
                WrappedHint(QStringLiteral("HTTPS is off: the SSL port ") + port + QStringLiteral(" cannot be used (") +
                            problem + QStringLiteral("). Set SSLPort in Server.xml to a free port."))};
    case State::CertificateFails:
        // A short reason from the listener goes into the panel; without one, the panel reads "bad
        // certificate".
        return {QStringLiteral("SSL: ") +
                    (https.brief.empty() ? QStringLiteral("bad certificate") : QString::fromStdString(https.brief)),
                WrappedHint(problem + QStringLiteral("."))};
    case State::Off: break;
    }
    return {QStringLiteral("SSL: off"), WrappedHint(QStringLiteral("HTTPS is off (SSLPort is 0 in Server.xml)"))};
}

} // namespace

TFormCustom::TFormCustom(FormCustomOptions options, QWidget* parent)
    : QMainWindow(parent), FOptions(std::move(options)), FCore(FOptions.webService) {
    // Filled before the companion lambda below is built, because that lambda calls
    // FOptions.startProgram and must never find it empty.
    if (!FOptions.startProgram)
        FOptions.startProgram = StartDetached;
    // Companion starts are routed through CompanionVncStarts only on a VNC platform; otherwise
    // StartCompanion calls startProgram directly.
    if (!FOptions.vncPlatform.empty())
        FCompanionPorts.emplace(
            FOptions.vncPlatform, AppPaths().AppPath,
            [this](const std::string& file, const std::string& qtPlatform) {
                return FOptions.startProgram(file, qtPlatform);
            },
            this, [this](const std::string& notice) { ShowCompanionNotice(notice); },
            FOptions.companionTiming);
    // A companion's notice ends with the companion, not 60 s after it has gone.
    if (FCompanionPorts)
        FCompanionPorts->OnNoticeEnds([this](const std::string& notice) {
            // Clears only when the bar still shows this very notice, so a newer message, such as
            // the data-file notices, is not wiped out.
            if (statusBar()->currentMessage() == QString::fromStdString(notice))
                statusBar()->clearMessage();
        });
    setObjectName(QStringLiteral("FormCustom"));
    setWindowTitle(QStringLiteral("Halvik"));
    platform::desktop::FixWindowSize(*this, QSize(kClientWidth, kClientHeight));
    platform::desktop::CentreOnScreen(*this);
    new platform::desktop::HintHidePause(kHintHidePause, this);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // A notice wider than the window wraps, and the bar grows for it.
    setStatusBar(new platform::desktop::WrappingStatusBar);
    // Order matters here. The buttons must exist before FocusedButtonsTakeReturn runs. The menu
    // must come before the tray icon, which takes PopupMenu1. Startup comes last, because it
    // writes into StatusPanels and the URL labels.
    CreateControls();
    platform::desktop::FocusedButtonsTakeReturn(*this);
    CreatePopupMenu();
    CreateTrayIcon();
    Startup();
}

TFormCustom::~TFormCustom() {
    // The core stops before the counter's listener is dropped, and dropping it means the counter
    // no longer queues calls into this window while it is being destroyed.
    FCore.Shutdown();
    FConnectionCount.SetListener(nullptr);
}

QPushButton* TFormCustom::AddButton(const char* caption, std::function<void()> command) {
    auto* button = new QPushButton(QString::fromUtf8(caption), pButtons);
    // The new button is already a child of pButtons, which holds only these buttons, so the first
    // one gets index 0. Example: the fourth button sits at y = 3 × (28 + 4) = 96.
    const int index = static_cast<int>(pButtons->children().size()) - 1;
    button->setGeometry(0, index * (kButtonHeight + kButtonGap), kButtonWidth, kButtonHeight);
    connect(button, &QPushButton::clicked, this, [command = std::move(command)] { command(); });
    return button;
}

void TFormCustom::CreateControls() {
    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    pClient->setAutoFillBackground(true);
    QPalette grey = pClient->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pClient->setPalette(grey);
    setCentralWidget(pClient);

    Image1 = new QLabel(QStringLiteral("Halvik"), pClient);
    Image1->setAlignment(Qt::AlignCenter);
    QFont logoFont = Image1->font();
    logoFont.setPointSize(28);
    logoFont.setBold(true);
    Image1->setFont(logoFont);
    // Centres the logo in the client width: (334 − 275) / 2 = 29.
    Image1->setGeometry((kClientWidth - 275) / 2, 4, 275, 90);

    pButtons = new QWidget(pClient);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    BitBtn6 = AddButton("Login", [this] { Login(); });
    BitBtn6->setDefault(true);
    BitBtn10 = AddButton("Secure Login", [this] { SecureLogin(); });
    BitBtn2 = AddButton("Configure Server", [this] { StartCompanion("Tarvane"); });
    BitBtn3 = AddButton("Media Library", [this] { StartCompanion("Shelvor"); });
    BitBtn4 = AddButton("User Manager", [this] { StartCompanion("Ostrel"); });
    BitBtn1 = AddButton("Remote Control Editor", [this] { StartCompanion("Kestrom"); });
    BitBtn7 = AddButton("Shutdown Server", [this] { close(); });
    // Tall enough for the seven buttons with six gaps between them; the x position is set again in
    // showEvent.
    pButtons->setGeometry(0, 100, kButtonWidth, 7 * kButtonHeight + 6 * kButtonGap);

    Panel1 = new QWidget(pClient);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Only the starting place: eventFilter moves the panel to the bottom on every resize of
    // pClient.
    Panel1->setGeometry(0, 340, kClientWidth, 44);
    // The addresses keep to the bottom, above a status bar that grows for a long notice.
    pClient->installEventFilter(this);
    const auto opener = [this](const QUrl& url) {
        // With no opener configured, a click on the link does nothing and reports false.
        return FOptions.openUrl ? FOptions.openUrl(url) : false;
    };
    lblLocalUrl = new QLabel(QStringLiteral("Local URL:"), Panel1);
    lblRemoteUrl = new QLabel(QStringLiteral("Remote URL:"), Panel1);
    // The captions take the width their text needs in the font the platform really has (a
    // VNC platform's fonts run wider); the addresses take the rest.
    const int captionWidth = std::max({80, lblLocalUrl->sizeHint().width(),
                                       lblRemoteUrl->sizeHint().width()});
    lblLocalUrl->setGeometry(8, 2, captionWidth, 18);
    lblRemoteUrl->setGeometry(8, 22, captionWidth, 18);
    const int addressLeft = 8 + captionWidth + 2;
    lblpLocalUrl = new platform::desktop::UrlLabel(Panel1, opener);
    lblpLocalUrl->setGeometry(addressLeft, 2, kClientWidth - addressLeft - 6, 18);
    lblpRemoteURL = new platform::desktop::UrlLabel(Panel1, opener);
    lblpRemoteURL->setGeometry(addressLeft, 22, kClientWidth - addressLeft - 6, 18);
    for (QLabel* link : {static_cast<QLabel*>(lblpLocalUrl), static_cast<QLabel*>(lblpRemoteURL)}) {
        QFont tahoma = link->font();
        tahoma.setFamily(QStringLiteral("Tahoma"));
        link->setFont(tahoma);
    }
    const QString localHint = QStringLiteral("Use this URL when connecting from your local network");
    lblLocalUrl->setToolTip(localHint);
    lblpLocalUrl->setToolTip(localHint);
    lblRemoteUrl->setToolTip(QStringLiteral("Use this URL when connecting from a remote location"));
    lblpRemoteURL->setToolTip(QStringLiteral(
        "Use this URL when connecting from a remote location.\n"
        "Remote URLs may not work from your local machine.\n"
        "Your Broadband router may also block connections to your server."));
    // A three-line hint needs longer to read than the others.
    lblpRemoteURL->setToolTipDuration(14000);

    const int widths[3] = {100, 100, 50};
    // The panels are filled as follows: 0 by ShowStatus with the port, 1 by ShowHttps, and 2 by
    // ShowConnections.
    for (int panel = 0; panel < 3; ++panel) {
        StatusPanels[panel] = new QLabel(statusBar());
        StatusPanels[panel]->setMinimumWidth(widths[panel]);
        statusBar()->addWidget(StatusPanels[panel]);
    }
    statusBar()->setSizeGripEnabled(false);
}

bool TFormCustom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pClient && event->type() == QEvent::Resize)
        Panel1->move(0, pClient->height() - Panel1->height() - kAddressesBottomGap);
    // Returns the base result, so the resize still reaches pClient.
    return QMainWindow::eventFilter(watched, event);
}

void TFormCustom::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    const auto add = [this](const char* caption, std::function<void()> command) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
    };
    add("Show Server", [this] { ShowServer(); });
    add("Hide Server", [this] { HideServer(); });
    PopupMenu1->addSeparator();
    add("Configure Server", [this] { StartCompanion("Tarvane"); });
    PopupMenu1->addSeparator();
    add("Media Library", [this] { StartCompanion("Shelvor"); });
    add("User Manager", [this] { StartCompanion("Ostrel"); });
    add("Remote Control Editor", [this] { StartCompanion("Kestrom"); });
    PopupMenu1->addSeparator();
    miSkins1 = PopupMenu1->addMenu(QStringLiteral("Skins"));
    PopupMenu1->addSeparator();
    add("Help", [this] {
        platform::desktop::HelpPages(AppPaths().AppPath + "help", FOptions.openUrl)
            .ShowTopic("serversettings");
    });
    PopupMenu1->addSeparator();
    add("About", [this] { ShowAboutBox(this); });
    PopupMenu1->addSeparator();
    add("Exit", [this] { close(); });

    // A right-click anywhere on the window opens the same menu the tray icon uses.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

void TFormCustom::CreateTrayIcon() {
    // Without a system tray, CoolTrayIcon1 stays null, and changeEvent then leaves a minimised
    // window on the screen.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    CoolTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    CoolTrayIcon1->setToolTip(QString::fromUtf8(kTrayHint));
    CoolTrayIcon1->setContextMenu(PopupMenu1);
    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double-click restores the window; the tray's context menu is PopupMenu1.
                if (reason == QSystemTrayIcon::DoubleClick)
                    ShowServer();
            });
    CoolTrayIcon1->show();
}

void TFormCustom::Startup() {
    FCore.PrepareProgramFolder();
    ShowConnections();
    BuildSkinsMenu();
    // Settings are loaded after the program folder is prepared and before ShowStatus and
    // ShowAddresses, which read them.
    FCore.LoadSettings();
    ShowStatus();
    ShowAddresses();
    // Found at the start and by sessions' reads; the status bar shows them until mended.
    FCore.SetDataFileListener([this](const std::string& notices) {
        // The notices are copied into the queued call, since the string passed in belongs to the
        // caller's thread.
        QMetaObject::invokeMethod(this, [this, notices] { ShowDataFileNotices(notices); },
                                  Qt::QueuedConnection);
    });
    FCore.CreateSharedObjects();
    // The count changes on web threads; the status bar reads it on the main thread.
    FConnectionCount.SetListener([this](int) {
        QMetaObject::invokeMethod(this, [this] { ShowConnections(); }, Qt::QueuedConnection);
    });
    FCore.StartWebServer(FConnectionCount);
    // Runs again because the call inside ShowStatus came before the web server existed and found
    // no WebService.
    ShowHttps();
}

void TFormCustom::BuildSkinsMenu() {
    // The two steps fail separately, so an unreadable skin setting still leaves a menu of skins.
    try {
        LoadSkinSetting(SkinData1);
    } catch (const std::exception&) {
        // An unreadable skin leaves the built-in look.
    }
    try {
        FillSkinMenu(*miSkins1, AppPaths().SkinsPath, SkinData1.SkinFile(),
                     [this](QAction* item) {
                         try {
                             PopupMenuItemsClick(*item, SkinData1);
                         } catch (const std::exception&) {
                             // The skin in force stays; main.ini may be read-only.
                         }
                     });
    } catch (const std::exception&) {
    }
}

void TFormCustom::ShowStatus() {
    const auto& settings = FCore.Settings();
    StatusPanels[0]->setText(QStringLiteral("Port: ") + QString::number(settings.Port));
    ShowHttps();
    ShowConnections();
}

void TFormCustom::ShowHttps() {
    const WebService* web = FCore.Web();
    // With no WebService yet, DescribeHttps gets a default-constructed ListenerStatus.
    const ListenerStatus https = web != nullptr ? web->Https() : ListenerStatus{};
    const SslPanel panel = DescribeHttps(https);
    StatusPanels[1]->setText(panel.text);
    StatusPanels[1]->setToolTip(panel.hint);
    // Secure Login would open an address where nothing listens; the reason is its hint.
    const bool listening = https.state == ListenerStatus::State::Listening;
    // A disabled button carries the reason as its tooltip; an enabled one has its tooltip cleared.
    BitBtn10->setEnabled(listening);
    BitBtn10->setToolTip(listening ? QString() : panel.hint);
}

void TFormCustom::ShowConnections() {
    StatusPanels[2]->setText(QStringLiteral("Connections: ") +
                             QString::number(FConnectionCount.Value()));
}

void TFormCustom::ShowAddresses() {
    const auto& settings = FCore.Settings();
    lblpLocalUrl->SetUrl(
        QString::fromStdString(ServerAddress(GetLocalIP(FOptions.interfaces), settings.Port)));
    // Without a public address there is nothing to reach from outside, and no link to offer.
    if (settings.ServerURL.empty())
        lblpRemoteURL->SetUrl({}, QStringLiteral("unknown"));
    else
        lblpRemoteURL->SetUrl(QString::fromStdString(ServerAddress(settings.ServerURL, settings.Port)));
}

void TFormCustom::OpenUrl(const std::string& url) {
    if (FOptions.openUrl)
        FOptions.openUrl(QUrl(QString::fromStdString(url)));
}

void TFormCustom::Login() {
    int port = ListenPort(FCore.Settings().Port, kDesignedHttpPort);
    if (WebService* web = FCore.Web(); web != nullptr && web->HttpPort() > 0)
        port = web->HttpPort();
    std::string url = "http://127.0.0.1";
    if (port != 80)
        url += ":" + std::to_string(port);
    OpenUrl(url + "/");
}

void TFormCustom::SecureLogin() {
    // Builds its own TServerSettings here instead of using FCore.Settings(); port 443 is left out
    // of the address.
    const TServerSettings settings(false);
    std::string url = "https://" + GetLocalIP(FOptions.interfaces);
    if (settings.SSLPort != 443)
        url += ":" + std::to_string(settings.SSLPort);
    OpenUrl(url);
}

void TFormCustom::StartCompanion(const std::string& fileName) {
    // On VNC the companion start gets only the file name; otherwise the full path is passed with
    // an empty platform, so the companion runs on the default one.
    if (FCompanionPorts) {
        FCompanionPorts->Start(fileName);
        return;
    }
    // A companion that is missing or cannot start is not reported.
    FOptions.startProgram(AppPaths().AppPath + fileName, {});
}


void TFormCustom::ShowDataFileNotices(const std::string& notices) {
    // An empty string means no damaged file remains, so the standing message is removed.
    if (notices.empty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QString::fromStdString(notices));
}

void TFormCustom::ShowCompanionNotice(const std::string& notice) {
    // The notice disappears after 60000 ms unless OnNoticeEnds clears it sooner, and it is also
    // written to the log.
    statusBar()->showMessage(QString::fromStdString(notice), kCompanionNoticeMs);
    LogMessage(notice, "Server");
}

void TFormCustom::ShowServer() {
    // The minimised flag is cleared first, so showNormal brings the window back from the tray or
    // the taskbar.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
}

void TFormCustom::HideServer() {
    hide();
}

void TFormCustom::WMUser(int wParam, int lParam) {
    // 9 reloads the skin setting and ignores any errors; 3 shows the window. Other values, and
    // lParam, have no effect.
    if (wParam == 9) {
        try {
            LoadSkinSetting(SkinData1);
        } catch (const std::exception&) {
        }
    } else if (wParam == 3) {
        ShowServer();
    }
}

void TFormCustom::showEvent(QShowEvent* event) {
    // Centres the button column: with pClient 334 wide, x = (334 − 142) / 2 = 96.
    pButtons->move((pClient->width() - pButtons->width()) / 2, pButtons->y());
    QMainWindow::showEvent(event);
    // After the window is on the screen, not inside its show: the wizard is modal.
    if (FOptions.onShown && !event->spontaneous())
        QMetaObject::invokeMethod(this, [this] {
            if (!FClosed)
                FOptions.onShown(*this);
        }, Qt::QueuedConnection);
}

void TFormCustom::changeEvent(QEvent* event) {
    // Minimising leaves only the notification-area icon, when there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CoolTrayIcon1 != nullptr)
        QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

void TFormCustom::closeEvent(QCloseEvent* event) {
    // Every close is accepted, but FClosed makes any close after the first do nothing, so Shutdown
    // and onClosed run only once from here.
    event->accept();
    if (FClosed)
        return;
    FClosed = true;
    FCore.Shutdown();
    if (CoolTrayIcon1 != nullptr)
        CoolTrayIcon1->hide();
    if (FOptions.onClosed)
        FOptions.onClosed();
}
