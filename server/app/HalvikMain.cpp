// The server program: one running copy per program file, its desktop window (which starts the
// server; offscreen when no display can be opened), and an ending by SIGTERM or SIGINT that
// closes the window like a user would.
#include "AppLog.h"
#include "AppPaths.h"
#include "FormAutoConfig.h"
#include "FormCustom.h"
#include "HalvikWebServer.h"
#include "ServerDisplay.h"
#include "SingleInstance.h"

#include "desktop/ApplicationTitle.h"
#include "desktop/CrashReport.h"
#include "desktop/EventGuard.h"
#include "desktop/QtPrompts.h"
#include "desktop/VncPlatform.h"
#include "files/FileDescriptor.h"
#include "files/MallocArenas.h"

#include <QSocketNotifier>

#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns SIGTERM and SIGINT into a readable byte on the Qt event loop: a signal handler may do
// no more than write(). Owns the socket pair; at its end the signals are ignored before the
// pair is closed, so no handler writes to a closed (or reused) descriptor.
class TerminationSignals {
public:
    TerminationSignals() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        readEnd_ = platform::files::FileDescriptor(fds[0]);
        writeEnd_ = platform::files::FileDescriptor(fds[1]);
        handlerWriteEnd_ = fds[1];
        struct sigaction action {};
        action.sa_handler = [](int) {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(handlerWriteEnd_, &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    // By now the window is gone: a late signal has nothing left to close.
    ~TerminationSignals() {
        if (!writeEnd_.valid())
            return;
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        handlerWriteEnd_ = -1;
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // `onSignal` runs on the main thread once per signal.
    void Connect(QObject* context, std::function<void()> onSignal) {
        if (!readEnd_.valid())
            return;
        notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, context);
        QObject::connect(notifier_, &QSocketNotifier::activated, context,
                         [fd = readEnd_.get(), onSignal = std::move(onSignal)] {
                             char byte;
                             if (::read(fd, &byte, 1) == 1)
                                 onSignal();
                         });
    }

private:
    static inline volatile std::sig_atomic_t handlerWriteEnd_ = -1; // what the handler writes to
    platform::files::FileDescriptor readEnd_;
    platform::files::FileDescriptor writeEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    // A peer that goes while it is written to ends its own connection, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    platform::files::CapMallocArenas();
    const auto display = PrepareServerDisplay(argc, argv);
    if (display.window == ServerWindow::Impossible)
        return 1;
    TerminationSignals terminationSignals;
    platform::desktop::QtPrompts prompts;
    platform::desktop::GuardedApplication application(argc, argv, prompts);
    platform::desktop::SetApplicationTitle(QStringLiteral("Halvik"));
    // The window lives on behind its notification icon when hidden.
    application.setQuitOnLastWindowClosed(false);

    InitAppPaths();
    platform::desktop::InstallCrashReport(
        platform::desktop::CrashReportPath(AppPaths().AppPath, "Halvik"), "Halvik");

    SingleInstance instance(argv[0], ServerInstanceMessage);
    if (!instance.BecomeRunningInstance()) {
        instance.HandOver();
        return 0;
    }

    FormCustomOptions options;
    options.webService = HalvikWebServiceFactory();
    if (platform::desktop::IsVncPlatform(display.platformEntry))
        options.vncPlatform = display.platformEntry;
    options.onClosed = [] { QCoreApplication::quit(); };
    options.onShown = [&prompts](QWidget& window) { CheckFirstRun(prompts, &window); };
    TFormCustom window(std::move(options));
    // A server that serves nothing ends before its window shows, so that a service manager
    // sees the failure and the first-run wizard waits for a start that works.
    if (!window.Core().Serving())
        return 1;
    if (display.window == ServerWindow::Windowless) {
        std::cout << display.message << std::endl;
        LogMessage(display.message, "Server");
    }
    prompts.SetParent(&window);
    window.show();
    instance.Attach(window, [&window](int wParam, int lParam) { window.WMUser(wParam, lParam); });
    terminationSignals.Connect(&window, [&window] { window.close(); });

    const int status = application.exec();
    ClearAppPaths();
    return status;
}
