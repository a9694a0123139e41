#pragma once
// A report file written when the program dies: a fatal signal (segmentation fault, abort,
// floating-point, illegal instruction, bus error) or an exception that nothing caught. The
// report names the program, the cause and the call stack, so that a user can send it in.
//
// The handlers are process-wide by nature: the last InstallCrashReport wins. After writing, the
// signal is raised again with the default action, so the exit status stays that of the crash.

#include <filesystem>
#include <string>

namespace platform::desktop {

// The report file of `programName` in `folder`: "<programName>-crash.txt".
std::filesystem::path CrashReportPath(const std::filesystem::path& folder,
                                      const std::string& programName);

void InstallCrashReport(const std::filesystem::path& reportFile, const std::string& programName);

} // namespace platform::desktop
