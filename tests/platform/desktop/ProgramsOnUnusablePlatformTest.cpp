// The four programs, each copied into a temporary program folder and started on a Qt platform
// they cannot use: a name Qt has no plug-in for, a platform that draws on a device this machine
// lacks (framebuffer, DRM card), or Qt's VNC platform on a port something else holds. Each ends at once with status 1 and its own one line, before it takes its single-start
// lock or writes anything, never with Qt's abort (and its core file) or out of sight; a start
// on a free VNC port afterwards is reachable there.
#include "ProgramFile.h"

#include "support/ChildProcess.h"
#include "support/HeldPort.h"
#include "support/Loopback.h"
#include "support/ServerXml.h"
#include "support/TempFolder.h"
#include "support/VncGreeting.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;

const ProgramFile kPrograms[] = {
    {"Halvik", HALVIK_EXECUTABLE},
    {"Shelvor", SHELVOR_EXECUTABLE},
    {"Ostrel", OSTREL_EXECUTABLE},
    {"Kestrom", KESTROM_EXECUTABLE},
};

std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

class ProgramOnUnusablePlatform : public ::testing::TestWithParam<ProgramFile> {
protected:
    void SetUp() override {
        const auto& program = GetParam();
        std::filesystem::copy_file(program.built, folder / program.name);
        std::filesystem::create_directory(folder / ".runtime");
        std::filesystem::permissions(folder / ".runtime", std::filesystem::perms::owner_all);
        // The server's ports, so that a start that works listens on free ones.
        folder.Write("Server.xml",
                     testsupport::ServerXmlWithRow(R"(<ROW Title="Halvik" Port=")" +
                                                   std::to_string(testsupport::FreeLoopbackPort()) +
                                                   R"(" SSLPort="0" LogActive="TRUE"/>)"));
    }

    std::unique_ptr<testsupport::ChildProcess> Start(const std::string& platform,
                                                     const std::string& output) {
        const auto environment = testsupport::Overridden(
            testsupport::WithoutDisplay(folder / ".runtime", folder / ".config"),
            {{"QT_QPA_PLATFORM", platform}, {"HALVIK_IPLOOKUP_DEFAULT", ""}});
        return std::make_unique<testsupport::ChildProcess>(
            folder / GetParam().name, GetParam().name, folder.path(), folder / output,
            environment);
    }

    // Ends with status 1 and one line that starts with `start`, leaving the folder as it was.
    void ExpectRefusedWithOneLine(const std::string& platform, const std::string& start) {
        const auto before = Entries(folder.path());
        const auto process = Start(platform, ".output.txt");
        const auto status = process->WaitExit(10s);
        ASSERT_TRUE(status.has_value()) << "still running after 10 s";
        EXPECT_EQ(*status, 1);
        const auto output = process->Output();
        EXPECT_EQ(output.rfind(GetParam().name + " cannot start: " + start, 0), 0u) << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        auto after = Entries(folder.path());
        after.erase(".output.txt");
        EXPECT_EQ(after, before);
    }

    testsupport::TempFolder folder;
};

TEST_P(ProgramOnUnusablePlatform, AnUnknownPlatformNameEndsItWithOneLineAndNoCoreFile) {
    ExpectRefusedWithOneLine("bogus", "Qt has no platform called \"bogus\" (it has ");
}

TEST_P(ProgramOnUnusablePlatform, ATakenVncPortEndsItBeforeItTakesItsLockAndAFreeOneServes) {
    const testsupport::HeldPort taken;
    ExpectRefusedWithOneLine("vnc:port=" + std::to_string(taken.Port()),
                             "the VNC port " + std::to_string(taken.Port()) + " cannot be used");

    const int port = testsupport::FreeLoopbackPort();
    const auto process = Start("vnc:port=" + std::to_string(port), ".second-output.txt");
    EXPECT_EQ(testsupport::VncGreeting(port, 60s).rfind("RFB ", 0), 0u) << process->Output();
}

// Whether this machine has a device Qt's framebuffer, EGL or Vulkan platforms could draw on.
bool HasDrawingDevice() {
    std::error_code error;
    if (std::filesystem::exists("/dev/fb0", error))
        return true;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end;
         !error && entry != end; entry.increment(error))
        if (entry->path().filename().string().rfind("card", 0) == 0)
            return true;
    return false;
}

TEST_P(ProgramOnUnusablePlatform, APlatformWithoutItsDeviceEndsItWithOneLineAndNoCoreFile) {
    if (HasDrawingDevice())
        GTEST_SKIP() << "this machine has a framebuffer or a DRM card";
    for (const std::string platform : {"linuxfb", "eglfs", "minimalegl"}) {
        SCOPED_TRACE(platform);
        std::filesystem::remove(folder / ".output.txt");
        ExpectRefusedWithOneLine(platform, "the Qt platform \"" + platform + "\" draws on ");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOnUnusablePlatform, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

} // namespace
