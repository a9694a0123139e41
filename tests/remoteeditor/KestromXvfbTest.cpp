// The layout editor on a real X server (run under xvfb-run): the window as the program builds
// it creates a layout from the built-in plug-in layout and shows it; a screenshot of the window
// is written to the path given on the command line.
#include "RemoteFixture.h"

#include "FormRemoteMain.h"

#include "desktop/ApplicationTitle.h"
#include "desktop/EventGuard.h"
#include "desktop/ScriptedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::string gScreenshot;

platform::desktop::ScriptedPrompts& Prompts() {
    static platform::desktop::ScriptedPrompts prompts;
    return prompts;
}

TEST(KestromOnX, CreatesAndShowsABuiltInLayout) {
    RemoteProgramFolder program;
    auto window = CreateRemoteEditorWindow(Prompts(), program.Paths());
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
    Prompts().QueueSaveFile((program / "Remotes/Living room.rmc").string());
    window->actNewPlugin->trigger();
    EXPECT_EQ(window->ItemControls.size(), 23u);
    QTest::qWait(100);

    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull());
    // The canvas shows the blue background under the keys.
    const QPoint canvasPoint = window->Canvas->mapTo(window.get(), QPoint(20, 300));
    const QColor background = shot.toImage().pixelColor(canvasPoint * shot.devicePixelRatio());
    EXPECT_GT(background.blue(), background.red() + 40) << background.name().toStdString();
    if (!gScreenshot.empty()) {
        std::filesystem::create_directories(std::filesystem::path(gScreenshot).parent_path());
        EXPECT_TRUE(shot.save(QString::fromStdString(gScreenshot), "PNG"));
    }

    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(program / "Remotes/Living room.rml"));
    EXPECT_EQ(Prompts().Messages().size(), 0u);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        gScreenshot = argv[1];
    platform::desktop::GuardedApplication application(argc, argv, Prompts());
    platform::desktop::SetApplicationTitle(QStringLiteral("Remote Editor"));
    return RUN_ALL_TESTS();
}
