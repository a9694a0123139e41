// Shelvor, the media library manager: one main window over the three catalogues.
#include "ShelvorProgram.h"

#include "AppPaths.h"
#include "InterruptedSaves.h"
#include "SingleInstance.h"
#include "UnreadableMainIni.h"

#include "desktop/ApplicationTitle.h"
#include "desktop/CrashReport.h"
#include "desktop/DisplayRequired.h"
#include "desktop/EventGuard.h"
#include "desktop/QtPrompts.h"

#include <csignal>

int main(int argc, char** argv) {
    // A peer that goes while it is written to ends its own connection, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Exits with 1 when no display can be prepared.
    if (!platform::desktop::PrepareDisplay("Shelvor", argc, argv))
        return 1;
    platform::desktop::QtPrompts prompts;
    platform::desktop::GuardedApplication application(argc, argv, prompts);
    platform::desktop::SetApplicationTitle(QStringLiteral("Media Library"));
    InitAppPaths();
    // Leftover saves are removed before any window opens.
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::LibraryManager);
    platform::desktop::InstallCrashReport(
        platform::desktop::CrashReportPath(AppPaths().AppPath, "Shelvor"), "Shelvor");

    // A second start hands over to the running instance and exits with 0.
    SingleInstance instance(argv[0], LibraryInstanceMessage);
    if (!instance.BecomeRunningInstance()) {
        instance.HandOver();
        return 0;
    }
    SetAsideUnreadableMainIni(AppPaths(), "Shelvor");
    const auto window = CreateShelvorWindow(prompts, AppPaths());
    // A null window means building it failed; exit with 1.
    if (!window)
        return 1;
    // Prompts get the window as parent only once it exists.
    prompts.SetParent(window.get());
    // A message from a later start brings the window back with showNormal; its two values are
    // ignored.
    instance.Attach(*window, [&window](int, int) { window->showNormal(); });
    window->show();
    const int result = application.exec();
    // Runs after the event loop ends, while the window is still alive until main returns.
    ClearAppPaths();
    return result;
}
