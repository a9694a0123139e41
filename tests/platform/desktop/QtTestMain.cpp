// main() of the desktop test programs: widgets on the offscreen platform, so the tests need no
// display, and GoogleTest on top.
#include "QtTestMain.h"

#include "desktop/EventGuard.h"

#include <gtest/gtest.h>

platform::desktop::ScriptedPrompts& TestPrompts() {
    static platform::desktop::ScriptedPrompts prompts;
    return prompts;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    platform::desktop::GuardedApplication application(argc, argv, TestPrompts());
    application.setApplicationDisplayName(QStringLiteral("Halvik Test"));
    return RUN_ALL_TESTS();
}
