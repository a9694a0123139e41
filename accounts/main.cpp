// Ostrel, the user manager: one main window over Users.xml and the users' playlist lists.
#include "OstrelMain.h"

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
#include <QApplication>

int main(int argc, char** argv) {
    // A peer that goes while it is written to ends its own connection, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!platform::desktop::PrepareDisplay("Ostrel", argc, argv))
        return 1;
    platform::desktop::QtPrompts prompts;
    platform::desktop::GuardedApplication application(argc, argv, prompts);
    platform::desktop::SetApplicationTitle(QStringLiteral("User Manager"));
    InitAppPaths();
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::UserManager);
    platform::desktop::InstallCrashReport(
        platform::desktop::CrashReportPath(AppPaths().AppPath, "Ostrel"), "Ostrel");

    SingleInstance instance(argv[0], UserManagerInstanceMessage);
    if (!instance.BecomeRunningInstance()) {
        instance.HandOver();
        return 0;
    }
    SetAsideUnreadableMainIni(AppPaths(), "Ostrel");
    TfrmOstrelMain window(prompts, AppPaths());
    prompts.SetParent(&window);
    instance.Attach(window, [&window](int, int) { window.showNormal(); });
    window.show();
    const int result = application.exec();
    ClearAppPaths();
    return result;
}
