#include "SignInGuard.h"

#include "AppLog.h"

#include "text/CaseFold.h"

namespace {

// While one client goes on being refused, the log hears of it this often.
constexpr std::chrono::minutes kRefusalRowInterval{1};

} // namespace

SignInGuard::SignInGuard(const platform::web::Clock& clock)
    : FBackoff(clock), FRecent(clock), FRefusalRows(clock, kRefusalRowInterval) {}

std::string SignInGuard::CountedName(const std::string& typed, std::optional<int> accountId) {
    // The two kinds differ in their first word, so no typed name can stand for an account.
    if (accountId)
        return "account " + std::to_string(*accountId);
    // Names match accounts without regard to case, so Bob and bob are one name to count.
    return "name " + platform::text::FoldCase(typed);
}

platform::web::SignInTurn SignInGuard::Begin(const std::string& address, const std::string& counted) {
    return FBackoff.Begin(address, counted, FRecent.Knows(address, counted));
}

PasswordCheckPool::Verdict SignInGuard::Check(const std::string& address, const std::string& counted,
                                              const std::string& typed, const std::optional<std::string>& stored) {
    return FChecks.Check(typed, stored, {address, FRecent.Knows(address, counted)});
}

void SignInGuard::Succeeded(platform::web::SignInAttempt& attempt, const std::string& address,
                            const std::string& counted) {
    attempt.Succeeded();
    FRecent.Remember(address, counted);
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
