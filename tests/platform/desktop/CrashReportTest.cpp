/*
 * Checks that a crash report is named after the program and written both when a fatal signal
 * arrives and when an exception escapes. Each death test installs the report and crashes inside a
 * child process, then the parent reads the file the child left in the shared temporary folder. The
 * child must still die by the original signal after the report is written, so the report handler
 * cannot swallow the crash.
 */
#include "desktop/CrashReport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

using namespace platform::desktop;
using testsupport::TempFolder;

namespace {
// Death tests run in a forked child that shares the parent's temporary folder.
[[noreturn]] void Fail() { throw std::runtime_error("station table is corrupt"); }
// An exception leaving a noexcept function calls std::terminate, which reaches the
// uncaught-exception path and then aborts with SIGABRT.
void FailInsideNoexcept() noexcept { Fail(); }
} // namespace

TEST(CrashReport, NamesTheReportAfterTheProgram) {
    EXPECT_EQ(CrashReportPath("/opt/Halvik", "Shelvor"), "/opt/Halvik/Shelvor-crash.txt");
}

TEST(CrashReportDeathTest, AFatalSignalWritesTheReport) {
    // The fast style forks the child directly, so it sees the same folder object the parent made.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const auto report = folder / "Shelvor-crash.txt";
    // The child must be killed by SIGSEGV itself, so writing the report may not turn the crash
    // into a normal exit.
    EXPECT_EXIT(
        {
            InstallCrashReport(report, "Shelvor");
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // This is read only after the child has died, so the report must already be complete on disk.
    const std::string text = testsupport::ReadAll(report);
    EXPECT_NE(text.find("Program: Shelvor"), std::string::npos) << text;
    EXPECT_NE(text.find("SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("Call stack:"), std::string::npos) << text;
}

TEST(CrashReportDeathTest, AnUncaughtExceptionWritesItsMessage) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const auto report = folder / "Halvik-crash.txt";
    // std::terminate ends in abort, so the child is expected to die by SIGABRT.
    EXPECT_EXIT(
        {
            InstallCrashReport(report, "Halvik");
            FailInsideNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string text = testsupport::ReadAll(report);
    EXPECT_NE(text.find("uncaught exception"), std::string::npos) << text;
    EXPECT_NE(text.find("station table is corrupt"), std::string::npos) << text;
    // The abort that follows must not overwrite the exception's report.
    EXPECT_EQ(text.find("SIGABRT"), std::string::npos) << text;
}
