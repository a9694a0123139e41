#pragma once
// What stands between a guesser and the user table: the back-off on failed sign-ins, the
// password checks on their own small pool, the addresses each account signed in from lately,
// and one log row per refused client a minute. One per server, shared by every session's
// sign-in page.

#include "PasswordCheckPool.h"

#include "web/Clock.h"
#include "web/NoticeLimiter.h"
#include "web/RecentSignIns.h"
#include "web/SignInBackoff.h"

#include <chrono>
#include <optional>
#include <string>

class SignInGuard {
public:
    explicit SignInGuard(const platform::web::Clock& clock);

    // What an attempt's failures are counted under: the account the typed name resolves to
    // (`accountId`), one count however the name is spelled, or for a name without an account
    // the name folded, so that every spelling the account lookup would match is one name.
    static std::string CountedName(const std::string& typed, std::optional<int> accountId);

    // An attempt to sign in under `counted` (CountedName) from `address`: let through to its
    // check and counted as failed until it says otherwise, or refused with the time left (zero
    // when another attempt from the address is being checked).
    platform::web::SignInTurn Begin(const std::string& address, const std::string& counted);
    // The password check of an attempt Begin let through.
    PasswordCheckPool::Verdict Check(const std::string& address, const std::string& counted, const std::string& typed,
                                     const std::optional<std::string>& stored);
    // The attempt's password matched: its counts start again and the address is known to the
    // account from now on.
    void Succeeded(platform::web::SignInAttempt& attempt, const std::string& address, const std::string& counted);

    // Password checks running or waiting.
    std::size_t ChecksPending() { return FChecks.Pending(); }

    // Logs that a sign-in from `address` was refused or held back, and `why`: one row per
    // address a minute while it goes on.
    void LogRefusal(const std::string& address, const std::string& why);

private:
    platform::web::SignInBackoff FBackoff;
    platform::web::RecentSignIns FRecent;
    platform::web::NoticeLimiter FRefusalRows;
    PasswordCheckPool FChecks;
};

// The page's words for a wait of `wait` before the next attempt.
std::string TryAgainText(std::chrono::milliseconds wait);
