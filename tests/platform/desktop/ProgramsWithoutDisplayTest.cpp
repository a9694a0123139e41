// Shelvor, Ostrel and Kestrom, each copied into a temporary program folder and started where no
// display can be opened: each ends at once with its own one line, never with Qt's abort.
#include "ProgramFile.h"

#include "support/ChildProcess.h"
#include "support/NoDisplay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using testsupport::EnvironmentChanges;

// One way of having no display: a name for the test name and a function that builds the
// environment changes, called only when a test runs, so that UnansweredX11Display() is computed
// then.
struct MissingDisplay {
    std::string name;
    std::function<EnvironmentChanges()> environment;
};

// Test names show the names, not the bytes.
void PrintTo(const MissingDisplay& display, std::ostream* out) { *out << display.name; }

const ProgramFile kPrograms[] = {
    {"Shelvor", SHELVOR_EXECUTABLE},
    {"Ostrel", OSTREL_EXECUTABLE},
    {"Kestrom", KESTROM_EXECUTABLE},
};

// No changes at all keeps the display-less base as it is; the others add an X11 display that does
// not answer, an empty QT_QPA_PLATFORM, or xcb named together with that silent display.
const MissingDisplay kMissingDisplays[] = {
    {"NoneNamed", [] { return EnvironmentChanges{}; }},
    {"X11DisplayNotAnswering",
     [] { return EnvironmentChanges{{"DISPLAY", testsupport::UnansweredX11Display()}}; }},
    {"EmptyPlatformSetting", [] { return EnvironmentChanges{{"QT_QPA_PLATFORM", ""}}; }},
    {"NamedX11PlatformNotAnswering",
     [] {
         return EnvironmentChanges{{"QT_QPA_PLATFORM", "xcb"},
                                   {"DISPLAY", testsupport::UnansweredX11Display()}};
     }},
};

class ProgramWithoutDisplay
    : public ::testing::TestWithParam<std::tuple<ProgramFile, MissingDisplay>> {};

// Runs each of the three programs under each of the four missing displays, twelve cases in all.
TEST_P(ProgramWithoutDisplay, EndsWithinFiveSecondsWithItsOwnLine) {
    const auto& [program, display] = GetParam();
    testsupport::TempFolder folder;
    const auto executable = folder / program.name;
    std::filesystem::copy_file(program.built, executable);
    std::filesystem::create_directory(folder / ".runtime");
    std::filesystem::permissions(folder / ".runtime", std::filesystem::perms::owner_all);

    const auto environment = testsupport::Overridden(
        testsupport::WithoutDisplay(folder / ".runtime", folder / ".config"), display.environment());
    testsupport::ChildProcess process(executable, program.name, folder.path(),
                                      folder / ".output.txt", environment);

    const auto status = process.WaitExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running after 5 s";
    // Any non-zero status passes here; the unusable-platform tests ask for exactly 1.
    EXPECT_NE(*status, 0);
    const auto output = process.Output();
    EXPECT_EQ(output.rfind(program.name + " cannot start: it needs a display and ", 0), 0u)
        << output;
    // Exactly one line: the first newline must be the last character of the output.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    // The line must name all three ways out: a desktop session, `ssh -X`, and the VNC platform
    // setting.
    for (const auto way : {"desktop session", "`ssh -X`", "QT_QPA_PLATFORM=vnc:port=5900"})
        EXPECT_NE(output.find(way), std::string::npos) << output;
    // Nothing from Qt's qt.qpa logging categories may reach the output.
    EXPECT_EQ(output.find("qt.qpa"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWithoutDisplay,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kMissingDisplays)),
                         [](const auto& info) {
                             // Gives test names such as Shelvor_X11DisplayNotAnswering.
                             return std::get<0>(info.param).name + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
