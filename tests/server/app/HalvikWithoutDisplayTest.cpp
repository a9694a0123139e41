// The server on a machine whose display cannot be opened: it runs without its window, serves
// its pages and says so once; a platform named by the user is kept.
#include "HalvikProcess.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace halviktest;
using namespace std::chrono_literals;
using testsupport::EnvironmentChanges;

namespace {

// The phrase that starts the program's output and log line when it runs without its window.
const std::string kWindowless = "Halvik runs without its window";
// What Qt writes when it meets a display it cannot open (it then aborts).
const std::string kQtPlatformFailure = "qt.qpa";

// The search resumes at at + 1, so overlapping matches are counted: "aa" occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ServerWithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreePort();
        // SSLPort 0, so no HTTPS port is involved.
        folder.Write("Server.xml", ServerXml(port, 0, "denied"));
    }

    void Start(const EnvironmentChanges& environment) {
        // No wait here, unlike HalvikServer::Start, so a test can watch the process end without it
        // ever listening.
        process = std::make_unique<HalvikProcess>(folder, environment);
    }

    void ExpectServing() {
        ASSERT_TRUE(WaitForListening(port, 60s)) << process->Output();
        EXPECT_EQ(BrowserGet(port, "/").status, 200);
    }

    // A prefix match: the logged message goes on after the phrase.
    bool LoggedWindowless() const {
        const auto messages = LogMessages(folder);
        return std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.rfind(kWindowless, 0) == 0;
        });
    }

    ProgramFolder folder;
    int port = 0;
    std::unique_ptr<HalvikProcess> process;
};

// A function, so each case's environment is built only when its test runs.
struct MissingDisplay {
    std::string name;
    std::function<EnvironmentChanges()> environment;
};

// Test names show the name, not the bytes.
void PrintTo(const MissingDisplay& display, std::ostream* out) { *out << display.name; }

class ServerWithoutReachableDisplay : public ServerWithoutDisplay,
                                      public ::testing::WithParamInterface<MissingDisplay> {};

TEST_P(ServerWithoutReachableDisplay, ServesWithoutItsWindowAndSaysSoOnce) {
    // The program must serve anyway, write the windowless line exactly once, point to ssh -X, show
    // no Qt platform text, and log the line.
    Start(GetParam().environment());
    ExpectServing();
    const auto output = process->Output();
    EXPECT_EQ(Occurrences(output, kWindowless), 1u) << output;
    EXPECT_NE(output.find("ssh -X"), std::string::npos) << output;
    EXPECT_EQ(output.find(kQtPlatformFailure), std::string::npos) << output;
    EXPECT_TRUE(Eventually([&] { return LoggedWindowless(); }, 20s)) << folder.Read("Applog.xml");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ServerWithoutReachableDisplay,
    ::testing::Values(
        MissingDisplay{"NoneNamed", [] { return EnvironmentChanges{}; }},
        MissingDisplay{"X11DisplayNotAnswering",
                       [] {
                           return EnvironmentChanges{
                               {"DISPLAY", testsupport::UnansweredX11Display()}};
                       }},
        MissingDisplay{"EmptyPlatformSetting",
                       [] { return EnvironmentChanges{{"QT_QPA_PLATFORM", ""}}; }},
        MissingDisplay{"WaylandDisplayNotAnswering",
                       [] { return EnvironmentChanges{{"WAYLAND_DISPLAY", "wayland-none"}}; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ServerWithoutDisplay, KeepsTheOffscreenPlatformNamedByTheUserWithoutAWord) {
    // A platform the user names is kept: serving goes on with no windowless line.
    Start({{"QT_QPA_PLATFORM", "offscreen"}});
    ExpectServing();
    EXPECT_EQ(process->Output().find(kWindowless), std::string::npos) << process->Output();
}

// Qt's minimal platform shows nothing: the first-run wizard waits for a start someone sees.
TEST_F(ServerWithoutDisplay, KeepsTheFirstRunWizardForAStartOnAPlatformThatShowsNothing) {
    for (const char* platform : {"minimal", "offscreen"}) {
        SCOPED_TRACE(platform);
        // Each round starts a fresh copy in the same folder; registry.ini must still be missing
        // after both.
        Start({{"QT_QPA_PLATFORM", platform}});
        ExpectServing();
        EXPECT_TRUE(Eventually([&] { return !LogMessages(folder).empty(); }, 20s));
        process->Signal(SIGTERM);
        // WaitExit returns an optional; comparing it with 0 fails when no status came within 20 s.
        ASSERT_EQ(process->WaitExit(20s), 0) << process->Output();
        // The first-run flag is still unset: missing means "first".
        EXPECT_FALSE(std::filesystem::exists(folder / ".config" / "Halvik" / "registry.ini"));
    }
}

TEST_F(ServerWithoutDisplay, ShowsItsWindowOnTheVncPlatformNamedByTheUser) {
    const int vncPort = FreePort();
    Start({{"QT_QPA_PLATFORM", "vnc:port=" + std::to_string(vncPort)}});
    ExpectServing();
    // The VNC platform shows the window by listening on the port it was given.
    EXPECT_TRUE(WaitForListening(vncPort, 60s)) << process->Output();
    EXPECT_EQ(process->Output().find(kWindowless), std::string::npos) << process->Output();
}

TEST_F(ServerWithoutDisplay, EndsWithItsOwnLineWhenTheNamedX11PlatformHasNoDisplay) {
    // Here the user named xcb, so the program ends with status 1 instead of running windowless.
    Start({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", testsupport::UnansweredX11Display()}});
    const auto status = process->WaitExit(30s);
    ASSERT_TRUE(status.has_value()) << process->Output();
    EXPECT_EQ(*status, 1);
    const auto output = process->Output();
    EXPECT_EQ(output.rfind("Halvik cannot start:", 0), 0u) << output;
    // A single newline means the whole output is the one line that starts "Halvik cannot start:".
    EXPECT_EQ(Occurrences(output, "\n"), 1u) << output;
    EXPECT_EQ(output.find(kQtPlatformFailure), std::string::npos) << output;
}

} // namespace
