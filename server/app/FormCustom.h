#pragma once
// The server's desktop window. Creating it starts the server (the steps of ServerCore, with
// the status bar and the addresses in between); closing it shuts the server down and ends the
// program. It launches the companion programs, opens the web interface in a browser, shows
// the open web sessions and lives on behind its notification-area icon when hidden.

#include "CompanionStart.h"
#include "LocalIP.h"
#include "MiscUtils.h"
#include "ServerAddress.h"
#include "ServerCore.h"

#include "desktop/ShellOpen.h"
#include "desktop/UrlLabel.h"

#include <QMainWindow>

#include <functional>
#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QWidget;

// What the window reaches outside itself; tests put recorders in place.
struct FormCustomOptions {
    WebServiceFactory webService;
    platform::desktop::UrlOpener openUrl = platform::desktop::OpenWithDesktop;
    // Starts a program file without parameters, with a QT_QPA_PLATFORM of its own when the
    // second is not empty; false when it could not be started. On VNC it is called on a
    // thread of the start's own.
    std::function<bool(const std::string& programFile, const std::string& qtPlatform)>
        startProgram;
    // The Qt VNC platform entry the window is shown on ("vnc:port=5900"); empty elsewhere.
    std::string vncPlatform;
    // How long a companion started on VNC is waited for before the window says it did not show.
    CompanionVncStarts::Timing companionTiming;
    InterfaceSource interfaces = platform::net::ListInterfaceAddresses;
    // Called once the window has closed and the server is shut down (the program quits).
    std::function<void()> onClosed;
    // Each time the window has been shown: the first-run wizard when it is due, then the
    // category lists rebuilt.
    std::function<void(QWidget& window)> onShown;
};

class TFormCustom : public QMainWindow {
public:
    explicit TFormCustom(FormCustomOptions options, QWidget* parent = nullptr);
    ~TFormCustom() override;

    // The old WM_USER message: 3 shows the window, 9 applies the skin named in main.ini again.
    void WMUser(int wParam, int lParam);

    // The commands of the buttons and the menu.
    void ShowServer();
    void HideServer();
    void Login();
    void SecureLogin();
    void StartCompanion(const std::string& fileName);

    const ServerCore& Core() const noexcept { return FCore; }
    ConnectionCounter& Connections() noexcept { return FConnectionCount; }
    QMenu* PopupMenu() const noexcept { return PopupMenu1; }

    // The controls, under the names the server's other code and help pages use.
    QWidget* pClient = nullptr;
    QWidget* pButtons = nullptr;
    QWidget* Panel1 = nullptr; // the addresses
    QLabel* Image1 = nullptr;
    QLabel* lblLocalUrl = nullptr;
    QLabel* lblRemoteUrl = nullptr;
    platform::desktop::UrlLabel* lblpLocalUrl = nullptr;
    platform::desktop::UrlLabel* lblpRemoteURL = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QPushButton* BitBtn6 = nullptr;   // Login
    QPushButton* BitBtn10 = nullptr;  // Secure Login
    QPushButton* BitBtn2 = nullptr;   // Configure Server
    QPushButton* BitBtn3 = nullptr;   // Media Library
    QPushButton* BitBtn4 = nullptr;   // User Manager
    QPushButton* BitBtn1 = nullptr;   // Remote Control Editor
    QPushButton* BitBtn7 = nullptr;   // Shutdown Server
    QMenu* miSkins1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreatePopupMenu();
    void CreateTrayIcon();
    QPushButton* AddButton(const char* caption, std::function<void()> command);
    void Startup();
    void BuildSkinsMenu();
    void ShowStatus();
    // The SSL panel: the port HTTPS listens on, or that it is off and why.
    void ShowHttps();
    void ShowAddresses();
    void ShowConnections();
    void OpenUrl(const std::string& url);
    // What came of a companion's start on VNC: in the status bar for a minute, and in the log.
    void ShowCompanionNotice(const std::string& notice);
    // The damaged data files in the status bar (one a line), until none stands.
    void ShowDataFileNotices(const std::string& notices);

    FormCustomOptions FOptions;
    ServerCore FCore;
    ConnectionCounter FConnectionCount;
    TSkinData SkinData1;
    QMenu* PopupMenu1 = nullptr;
    QSystemTrayIcon* CoolTrayIcon1 = nullptr;
    bool FClosed = false;
    // Last: its starts' threads end before the rest of the window goes.
    std::optional<CompanionVncStarts> FCompanionPorts;
};
