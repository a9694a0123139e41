// Kestrom, the remote-control layout editor: one main window over one layout at a time.
#include "FormRemoteMain.h"
#include "InterruptedSaves.h"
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
    if (!platform::desktop::PrepareDisplay("Kestrom", argc, argv))
        return 1;
    platform::desktop::QtPrompts prompts;
    platform::desktop::GuardedApplication application(argc, argv, prompts);
    platform::desktop::SetApplicationTitle(QStringLiteral("Remote Editor"));
    InitAppPaths();
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::RemoteEditor);
    platform::desktop::InstallCrashReport(
        platform::desktop::CrashReportPath(AppPaths().AppPath, "Kestrom"), "Kestrom");

    SetAsideUnreadableMainIni(AppPaths(), "Kestrom");
    const auto window = CreateRemoteEditorWindow(prompts, AppPaths());
    if (!window)
        return 1;
    prompts.SetParent(window.get());
    window->show();
    const int result = application.exec();
    ClearAppPaths();
    return result;
}
