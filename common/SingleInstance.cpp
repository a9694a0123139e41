#include "SingleInstance.h"

#include <QPointer>
#include <QWidget>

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

bool SingleInstance::HandOver() const {
    return FChannel.SendToFirst(FMessage.WParam, FMessage.LParam);
}

void SingleInstance::Attach(QWidget& mainWindow, std::function<void(int, int)> wmUser) {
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
