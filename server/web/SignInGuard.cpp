#include "SignInGuard.h"

#include "AppLog.h"

#include "text/CaseFold.h"

namespace {

// While one client goes on being refused, the log hears of it this often.
constexpr std::chrono::minutes kRefusalRowInterval{1};

} // namespace

SignInGuard::SignInGuard(const platform::web::Clock& clock)
    : FBackoff(clock), FRecent(clock), FRefusalRows(clock, kRefusalRowInterval) {}

// Names match accounts without regard to case, so Bob and bob are one name to count.
platform::web::SignInTurn SignInGuard::Begin(const std::string& address, const std::string& name) {
    const std::string folded = platform::text::FoldCase(name);
    return FBackoff.Begin(address, folded, FRecent.Knows(address, folded));
}

PasswordCheckPool::Verdict SignInGuard::Check(const std::string& address, const std::string& name,
                                              const std::string& typed, const std::optional<std::string>& stored) {
    return FChecks.Check(typed, stored, {address, FRecent.Knows(address, platform::text::FoldCase(name))});
}

void SignInGuard::Succeeded(platform::web::SignInAttempt& attempt, const std::string& address,
                            const std::string& name) {
    attempt.Succeeded();
    FRecent.Remember(address, platform::text::FoldCase(name));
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
