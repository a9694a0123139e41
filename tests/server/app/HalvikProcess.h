#pragma once
// The real Halvik program in a temporary program folder of its own: the executable is copied
// (not linked) so that it takes that folder as its program folder, and it runs with a private
// runtime folder (its single-start lock), no display and no public-IP lookup.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <thread>
#include <sys/types.h>

namespace halviktest {

// Server.xml with one row of these values.
std::string ServerXml(int port, int sslPort, const std::string& accessDenied,
                      bool logActive = true);
// IPMan.xml with rows (address, "Allow" or "Block").
std::string AccessListXml(const std::vector<std::pair<std::string, std::string>>& rows);

// Whether `predicate` holds within `timeout`, asked every 20 ms.
template <class Predicate>
bool Eventually(Predicate&& predicate,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A port nobody listens on right now.
int FreePort();
// Whether something accepts connections on 127.0.0.1:`port` within `timeout`.
bool WaitForListening(int port, std::chrono::milliseconds timeout);

class ProgramFolder {
public:
    ProgramFolder();
    const std::filesystem::path& Path() const noexcept { return folder_.path(); }
    std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }
    void Write(std::string_view name, std::string_view bytes) const { folder_.Write(name, bytes); }
    std::string Read(std::string_view name) const { return testsupport::ReadAll(folder_ / name); }
    std::filesystem::path Executable() const { return folder_ / "Halvik"; }
    std::filesystem::path RuntimeFolder() const { return folder_ / ".runtime"; }

private:
    testsupport::TempFolder folder_;
};

// A self-signed certificate and its key, encrypted with the password main.ini then names, so
// that the HTTPS listener starts when its port can be used. False when openssl failed.
bool WriteCertificate(const ProgramFolder& folder);

// A running copy; killed when the test ends while it still runs. Without a display unless
// `environment` gives one.
class HalvikProcess {
public:
    explicit HalvikProcess(const ProgramFolder& folder,
                           const testsupport::EnvironmentChanges& environment = {});

    // The exit status once the process has ended within `timeout`; nothing otherwise.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) { return process_.WaitExit(timeout); }
    void Signal(int signal) const { process_.Signal(signal); }
    bool Running() { return process_.Running(); }
    // What it wrote to its standard output and error.
    std::string Output() const { return process_.Output(); }
    pid_t Pid() const noexcept { return process_.Pid(); }

private:
    testsupport::ChildProcess process_;
};

// The Message attributes of Applog.xml's rows, in order.
std::vector<std::string> LogMessages(const ProgramFolder& folder);
// "Message|MType" of each row.
std::vector<std::string> LogRows(const ProgramFolder& folder);

// A GET from a supported browser; status and body (status -1 without an answer).
struct HttpAnswer {
    int status = -1;
    std::string body;
};
HttpAnswer BrowserGet(int port, const std::string& path);

} // namespace halviktest
