#pragma once
// A program started by a test in a folder of its own, with its standard output and error in one
// file and the environment changes the test asks for; killed if the test ends while it runs.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets `name` to `value`, or removes it when there is no value.
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;
};
using EnvironmentChanges = std::vector<EnvironmentChange>;

// `base` with each of `overrides` in place of a change of the same name.
EnvironmentChanges Overridden(EnvironmentChanges base, const EnvironmentChanges& overrides);

// For one of the system's programs started by a test: no display, and its own runtime folder
// (the single-start lock) and settings folder, so it never meets another running copy.
EnvironmentChanges WithoutDisplay(const std::filesystem::path& runtimeFolder,
                                  const std::filesystem::path& configFolder);

class ChildProcess {
public:
    // Runs `executable` (as argv[0] `name`) in `folder`, writing its output to `outputFile`.
    ChildProcess(const std::filesystem::path& executable, const std::string& name,
                 const std::filesystem::path& folder, const std::filesystem::path& outputFile,
                 const EnvironmentChanges& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status (128 + signal when killed) once it has ended within `timeout`.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    bool Running();
    std::string Output() const;
    pid_t Pid() const noexcept { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
};

} // namespace testsupport
