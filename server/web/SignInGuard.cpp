#include "SignInGuard.h"

#include "AppLog.h"

#include "text/CaseFold.h"

namespace {

// While one client goes on being refused, the log hears of it this often.
constexpr std::chrono::minutes kRefusalRowInterval{1};

} // namespace

SignInGuard::SignInGuard(const platform::web::Clock& clock)
    : FBackoff(clock), FRefusalRows(clock, kRefusalRowInterval) {}

// Names match accounts without regard to case, so Bob and bob are one name to count.
std::chrono::milliseconds SignInGuard::WaitFor(const std::string& address, const std::string& name) const {
    return FBackoff.WaitFor(address, platform::text::FoldCase(name));
}

void SignInGuard::Failed(const std::string& address, const std::string& name) {
    FBackoff.RecordFailure(address, platform::text::FoldCase(name));
}

void SignInGuard::Succeeded(const std::string& address, const std::string& name) {
    FBackoff.RecordSuccess(address, platform::text::FoldCase(name));
}

void SignInGuard::LogRefusal(const std::string& address, const std::string& why) {
    if (FRefusalRows.Allow(address))
        LogMessage("Sign-in from " + address + " refused: " + why, "User");
}

std::string TryAgainText(std::chrono::milliseconds wait) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return "Too many failed sign-ins. Try again in " + std::to_string(seconds) +
           (seconds == 1 ? " second." : " seconds.");
}
