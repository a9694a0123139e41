#pragma once
// What stands between a guesser and the user table: the back-off on failed sign-ins, the
// password checks on their own small pool, and one log row per refused client a minute.
// One per server, shared by every session's sign-in page.

#include "PasswordCheckPool.h"

#include "web/Clock.h"
#include "web/NoticeLimiter.h"
#include "web/SignInBackoff.h"

#include <chrono>
#include <optional>
#include <string>

class SignInGuard {
public:
    explicit SignInGuard(const platform::web::Clock& clock);

    // How long an attempt for `name` (as typed) from `address` must still wait before it is
    // checked; zero when it may be checked now.
    std::chrono::milliseconds WaitFor(const std::string& address, const std::string& name) const;
    PasswordCheckPool::Verdict Check(const std::string& typed, const std::optional<std::string>& stored) {
        return FChecks.Check(typed, stored);
    }
    void Failed(const std::string& address, const std::string& name);
    void Succeeded(const std::string& address, const std::string& name);

    // Logs that a sign-in from `address` was refused or held back, and `why`: one row per
    // address a minute while it goes on.
    void LogRefusal(const std::string& address, const std::string& why);

private:
    platform::web::SignInBackoff FBackoff;
    platform::web::NoticeLimiter FRefusalRows;
    PasswordCheckPool FChecks;
};

// The page's words for a wait of `wait` before the next attempt.
std::string TryAgainText(std::chrono::milliseconds wait);
