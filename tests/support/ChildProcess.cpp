#include "support/ChildProcess.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <string_view>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// This process's environment with `changes` applied, as "NAME=value" entries.
std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const auto& change) { return change.name == name; });
        if (!changed)
            entries.emplace_back(text);
    }
    for (const auto& change : changes)
        if (change.value)
            entries.push_back(change.name + "=" + *change.value);
    return entries;
}

} // namespace

EnvironmentChanges Overridden(EnvironmentChanges base, const EnvironmentChanges& overrides) {
    for (const auto& change : overrides) {
        std::erase_if(base, [&](const auto& other) { return other.name == change.name; });
        base.push_back(change);
    }
    return base;
}

EnvironmentChanges WithoutDisplay(const std::filesystem::path& runtimeFolder,
                                  const std::filesystem::path& configFolder) {
    return {
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
        {"XDG_RUNTIME_DIR", runtimeFolder.string()},
        {"XDG_CONFIG_HOME", configFolder.string()},
    };
}

ChildProcess::ChildProcess(const std::filesystem::path& executable, const std::string& name,
                           const std::filesystem::path& folder,
                           const std::filesystem::path& outputFile,
                           const EnvironmentChanges& environment)
    : outputFile_(outputFile) {
    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    const std::string program = executable.string();
    const std::string directory = folder.string();
    const std::string output = outputFile.string();
    const auto entries = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (const auto& entry : entries)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        ::kill(pid_, SIGKILL);
        WaitExit(std::chrono::seconds(10));
    }
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void ChildProcess::Signal(int signal) const {
    if (pid_ > 0 && !status_)
        ::kill(pid_, signal);
}

bool ChildProcess::Running() {
    return pid_ > 0 && !WaitExit(std::chrono::milliseconds(0));
}

std::string ChildProcess::Output() const {
    return ReadAll(outputFile_);
}

} // namespace testsupport
