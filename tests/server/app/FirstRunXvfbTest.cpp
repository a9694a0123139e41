// The first start of the server window on a real X server (run under xvfb-run), with the test
// capture devices, a fake CD drive and a fresh registry.ini: the setup wizard appears, is
// filled through its widgets and started, and the files hold what was chosen. A second start
// shows no wizard. (The sign-in over HTTP is left to the sign-in page's tests; the account's
// password is checked with the shared password check.)
#include "AppPaths.h"
#include "FormAutoConfig.h"
#include "FormCustom.h"
#include "MediaProbeFixtures.h"
#include "PasswordHash.h"
#include "TableRows.h"

#include "data/Dataset.h"
#include "desktop/ScriptedPrompts.h"
#include "files/PathNames.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

class NoWebService final : public WebService {
public:
    int HttpPort() const noexcept override { return 0; }
    void Stop() noexcept override {}
};

using wizardtest::Rows;

// Runs the event loop until `done` holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

class FirstRunXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
            GTEST_SKIP() << "needs an X server (xvfb-run)";
        ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
        ::setenv("HALVIK_TEST_DEVICES", "1", 1);
        ::setenv("HALVIK_TEST_DRIVES", (home.path() / "drives").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
        ::setenv("HOME", home.path().c_str(), 1);
        fs::create_directories(home.path() / "drives" / "D");
        home.Write("Music/song.wav", testsupport::WavBytes(8000, 1, 16, 13));
        InitAppPathsFor(folder.path());
        // The shipped file types, and no page to ask for the public address.
        folder.Write("main.ini", testsupport::ReadAll(fs::path(HALVIK_TEMPLATES_DIR) / "main.ini") +
                                     "\r\n[IPLOOKUP]\r\nHOST=\r\nIP=203.0.113.9\r\n");
    }
    void TearDown() override { ClearAppPaths(); }

    std::unique_ptr<TFormCustom> Start() {
        FormCustomOptions options;
        options.webService = [](ConnectionCounter&, ServerObjects&) -> std::unique_ptr<WebService> {
            return std::make_unique<NoWebService>();
        };
        options.startProgram = [](const std::string&, const std::string&) { return false; };
        options.onShown = [this](QWidget& window) {
            ++shown;
            CheckFirstRun(prompts, &window);
        };
        auto window = std::make_unique<TFormCustom>(std::move(options));
        window->show();
        return window;
    }

    testsupport::TempFolder folder;
    testsupport::TempFolder home;
    platform::desktop::ScriptedPrompts prompts;
    int shown = 0;
};

TEST_F(FirstRunXvfbTest, FirstStartShowsTheWizardAndStartWritesTheChoices) {
    bool filled = false;
    bool seen = false;
    QTimer poll;
    // The wizard runs its own modal loop; the timer reaches its widgets from inside it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* wizard = dynamic_cast<TformAutoConfig*>(QApplication::activeModalWidget());
        if (wizard == nullptr || filled || !wizard->isVisible())
            return;
        seen = true;
        filled = true;
        EXPECT_EQ(wizard->windowTitle(), "System Setup");
        QTest::keyClicks(wizard->dbeUser, "own:er");
        QTest::keyClicks(wizard->DBEdit3, "secret");
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        EXPECT_EQ(wizard->Notebook1->currentIndex(), 1);
        const auto found = wizard->lbVideoDevices->findItems("Test Video Source", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            wizard->lbVideoDevices->setCurrentItem(found.front());
        QTest::mouseClick(wizard->bbCamRight, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        EXPECT_EQ(wizard->Notebook1->currentIndex(), 2);
        QTest::mouseClick(wizard->ckImage, Qt::LeftButton);
        QTest::mouseClick(wizard->btnCreate, Qt::LeftButton);
    });
    poll.start(50);
    auto window = Start();
    ASSERT_TRUE(WaitFor([&] { return filled && QApplication::activeModalWidget() == nullptr; },
                        30000));
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(testsupport::ReadAll(home.path() / ".config/Halvik/registry.ini"),
              "[Main]\r\nfirst=0\r\n");

    const auto users = Rows(folder.path() / "Users.xml", {"Username", "userpassword", "AdminAccess"});
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].at("Username"), "owner");
    EXPECT_EQ(users[0].at("AdminAccess"), "True");
    EXPECT_TRUE(VerifyPassword("secret", users[0].at("userpassword")));
    EXPECT_TRUE(fs::is_directory(folder.path() / "Users" / "owner"));

    const auto stations = Rows(folder.path() / "Device.xml",
                               {"StationName", "ServerType", "Port", "DeviceIndex", "Drive"});
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].at("StationName"), "D: Drive");
    EXPECT_EQ(stations[0].at("Port"), "50000");
    EXPECT_EQ(stations[1].at("StationName"), "Test Video Source");
    EXPECT_EQ(stations[1].at("ServerType"), "Camera");
    EXPECT_EQ(stations[1].at("Port"), "50001");
    EXPECT_EQ(stations[1].at("DeviceIndex"), "1");

    const auto audio = Rows(folder.path() / "Audio.xml", {"FileName"});
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].at("FileName"), "song.wav");
    window->close();

    // The second start shows no wizard.
    const std::string users1 = testsupport::ReadAll(folder.path() / "Users.xml");
    shown = 0;
    auto second = Start();
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(testsupport::ReadAll(folder.path() / "Users.xml"), users1);
    second->close();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The suite runs with the offscreen platform; this test wants the X server of xvfb-run.
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0')
        ::unsetenv("QT_QPA_PLATFORM");
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
