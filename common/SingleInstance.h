#pragma once
// Single start of the server, the library manager and the user manager: a second start of a
// program file hands over to the copy already running and ends without a window.
//
// The copy that runs keeps its main window to itself: a later start sends it the two numbers
// of its old message, and the running copy does what that message did when its window is
// hidden or minimised (show, restore), then raises the window itself, since on Linux one
// process cannot raise another's window.

#include "desktop/InstanceChannel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

// The two numbers of the message each program sends to its running copy.
struct InstanceMessage {
    int WParam = 0;
    int LParam = 0;
};

inline constexpr InstanceMessage ServerInstanceMessage{3, 3};
inline constexpr InstanceMessage LibraryInstanceMessage{0, 0};
inline constexpr InstanceMessage UserManagerInstanceMessage{0, 0};

// The file-name part of the program's own path (the first command-line element): copies of one
// program file share it, whatever folder they run from.
std::string InstanceMutexName(std::string_view programPath);

class SingleInstance {
public:
    SingleInstance(std::string_view programPath, InstanceMessage message,
                    std::filesystem::path folder = platform::desktop::DefaultInstanceFolder());

    // True when this is the only running copy; it then keeps that right until it ends. When the
    // lock cannot be created at all, the program starts without protection, as it did when the
    // old mutex could not be created.
    bool BecomeRunningInstance();

    // A second start: passes the message to the running copy and says in one line on the error
    // output that it did (or that no copy answered: the first may still be starting). True
    // when the running copy took the message.
    bool HandOver() const;

    // The running copy: from now on, later starts reach `mainWindow`, and whoever asks learns
    // the VNC port the window shows on (the server's window names it). `wmUser` is what the
    // program's old message handler did (show or restore the window); it runs only while the
    // window is hidden or minimised, then the window is raised and activated.
    void Attach(QWidget& mainWindow, std::function<void(int wParam, int lParam)> wmUser);

    const std::string& Name() const noexcept { return FName; }

private:
    std::string FName;
    InstanceMessage FMessage;
    platform::desktop::InstanceChannel FChannel;
};

// What the running copy does with a message for `window` (also used by Attach).
void ReceiveInstanceMessage(QWidget& window, int wParam, int lParam,
                            const std::function<void(int, int)>& wmUser);
