#include "SingleInstance.h"

#include "desktop/VncPlatform.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

std::string InstanceMutexName(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    return std::string(slash == std::string_view::npos ? programPath
                                                       : programPath.substr(slash + 1));
}

SingleInstance::SingleInstance(std::string_view programPath, InstanceMessage message,
                                 std::filesystem::path folder)
    : FName(InstanceMutexName(programPath)), FMessage(message),
      FChannel(FName, std::move(folder)) {}

bool SingleInstance::BecomeRunningInstance() {
    try {
        return FChannel.TryBecomeFirst();
    } catch (const std::runtime_error&) {
        return true;
    }
}

namespace {

// " from FOLDER/ (process N)" for the running copy, as far as the system tells: a copy of
// another program folder is then told apart from this one.
std::string RunningCopy(std::optional<long long> process) {
    if (!process)
        return {};
    std::error_code error;
    const auto program =
        std::filesystem::read_symlink("/proc/" + std::to_string(*process) + "/exe", error);
    std::string text;
    if (!error)
        text = " from " + program.parent_path().string() + "/";
    return text + " (process " + std::to_string(*process) + ")";
}

} // namespace

bool SingleInstance::HandOver() const {
    const std::string running = RunningCopy(FChannel.FirstCopyProcess());
    const bool delivered = FChannel.SendToFirst(FMessage.WParam, FMessage.LParam);
    // No message box: a person at a terminal still learns why nothing new opened.
    if (delivered)
        std::cerr << FName << " already runs" << running << ": this start handed over to the "
                  << "running copy, which brings its window forward." << std::endl;
    else
        std::cerr << FName << " already runs" << running << ", but the running copy did not "
                  << "answer (it may be starting or ending); this start ends." << std::endl;
    return delivered;
}

namespace {

// The VNC port this program's window shows on; 0 when it is not on Qt's VNC platform.
int OwnVncPort() {
    if (QGuiApplication::platformName() != QStringLiteral("vnc"))
        return 0;
    const char* list = std::getenv("QT_QPA_PLATFORM");
    return platform::desktop::VncPortOfList(list ? list : "").value_or(
        platform::desktop::kDefaultVncPort);
}

} // namespace

void SingleInstance::Attach(QWidget& mainWindow, std::function<void(int, int)> wmUser) {
    FChannel.SetVncPort(OwnVncPort());
    QPointer<QWidget> window = &mainWindow;
    try {
        FChannel.Listen([window, wmUser = std::move(wmUser)](int wParam, int lParam) {
            if (window)
                ReceiveInstanceMessage(*window, wParam, lParam, wmUser);
        });
    } catch (const std::runtime_error&) {
        // Without the socket later starts find no window and end silently: the program runs on.
    }
}

void ReceiveInstanceMessage(QWidget& window, int wParam, int lParam,
                            const std::function<void(int, int)>& wmUser) {
    if ((!window.isVisible() || window.isMinimized()) && wmUser)
        wmUser(wParam, lParam);
    window.raise();
    window.activateWindow();
}
