#pragma once
// The live sessions by id, their idle time-out and their closing. Closing runs the close hook
// with the session current, then frees its forms and data. A session ended from another
// session's request is closed later, outside that request's locks; its browser is shown the
// ending message once at its next request. Sessions are capped per address before they sign
// in, and per account and per address once they have, so that no one client fills the table.

#include "web/AddressRanking.h"
#include "web/Clock.h"
#include "web/Session.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace platform::web {

// Sessions that have not signed in, per client address: a household behind one address never
// needs more, and one client cannot fill the server with sessions it never uses.
inline constexpr std::size_t kMaxUnsignedSessionsPerAddress = 32;

// Signed-in sessions of one account: a user with a few browsers and devices fits, while one
// account signing in again and again cannot fill the table (its oldest session makes room).
inline constexpr std::size_t kMaxSignedInSessionsPerAccount = 8;

// Signed-in sessions from one client address: a household or an office behind one NAT fits,
// while no one address can fill the table with accounts of its own.
inline constexpr std::size_t kMaxSignedInSessionsPerAddress = 64;

struct SessionEnding {
    std::string message;
    std::string redirectUrl;
};

class SessionRegistry final : public SessionCloser {
public:
    using CloseHook = std::function<void(Session&)>;

    SessionRegistry(const Clock& clock, std::size_t maxLive, CloseHook onClose);
    ~SessionRegistry() override;

    void SetIdleTimeout(std::chrono::milliseconds timeout) noexcept { idleTimeoutMs_ = timeout.count(); }
    std::chrono::milliseconds IdleTimeout() const noexcept { return std::chrono::milliseconds(idleTimeoutMs_.load()); }
    void SetMaxLive(std::size_t maxLive) noexcept { maxLive_ = maxLive; }

    // A new session with a fresh random id. Room is made first: an address at its cap of
    // sessions not signed in gives up its oldest such session, and at the limit of live
    // sessions the address holding the most unsigned sessions gives up its oldest (the
    // newcomer's own address when it holds as many as any), so that addresses opening
    // sessions in a stream end their own and each other's, never another address's only
    // sign-in form. Null (the server is full) only when every live session has signed in or
    // is serving a request.
    std::shared_ptr<Session> Create(SessionOrigin origin);

    struct Found {
        std::shared_ptr<Session> live;        // the session, when it is live
        std::optional<SessionEnding> ending;  // else how it ended, shown once
    };
    Found Lookup(const std::string& id);
    // Gives the live `session` a fresh id and retires its old one, which then names nothing;
    // the new id, or nothing when the session is no longer live. The caller holds its
    // RequestMutex.
    std::optional<std::string> Renew(Session& session);
    // The live session without consuming anything (for static files).
    std::shared_ptr<Session> FindLive(const std::string& id) const;

    bool IsIdleExpired(const Session& session) const;
    // Records a request of `session` now.
    void Touch(Session& session) const { session.Touch(clock_.Now()); }

    // Closes `session`; the caller holds its RequestMutex. With `keepEnding` a terminated
    // session's message or redirect waits for its browser's next request.
    void Close(const std::shared_ptr<Session>& session, bool keepEnding);

    void RequestClose(const std::string& id) override;
    // Signs `session` in for `account`, unless its address holds kMaxSignedInSessionsPerAddress
    // signed-in sessions already. An account at kMaxSignedInSessionsPerAccount gives up its
    // least recently used session, which is closed without an ending (its browser sees that
    // its session expired) once the caller's request is done. An empty account has no cap.
    SignInAdmission AdmitSignIn(Session& session, const std::string& account) override;
    // Closes the sessions ended from elsewhere. Call with no session lock held.
    void ClosePending();
    // Closes idle sessions (skipping any that is serving a request) and forgets old endings.
    void SweepExpired();
    bool HasPendingCloses() const;
    // Closes every session (at shutdown).
    void CloseAll();

    std::size_t LiveCount() const;

private:
    struct Live {
        std::shared_ptr<Session> session;
        std::uint64_t serial;  // creation order
    };
    // Under mutex_: the session to close so that one from `address` fits, skipping `busy`
    // ones; null when there is room already (`full` false) or none may go (`full` true).
    std::shared_ptr<Session> RoomFor(const std::string& address,
                                     const std::set<const Session*>& busy, bool& full);

    // Under mutex_: the sessions of `account` that must go so that one more fits, least
    // recently used first.
    std::vector<std::shared_ptr<Session>> MakeRoomInAccount(const Session& newcomer,
                                                            const std::string& account) const;
    // Under mutex_: the signed-in sessions from `address`, beside `newcomer` and `leaving`.
    std::size_t SignedInFrom(const std::string& address, const Session& newcomer,
                             const std::vector<std::shared_ptr<Session>>& leaving) const;

    // Under mutex_: a random id that names no live or ended session.
    std::string FreshId() const;
    const Clock& clock_;
    std::atomic<std::size_t> maxLive_;
    std::atomic<std::chrono::milliseconds::rep> idleTimeoutMs_{20 * 60 * 1000};
    CloseHook onClose_;

    // Shared by lookups (every request of every session asks), exclusive for changes.
    mutable std::shared_mutex mutex_;
    std::map<std::string, Live> live_;
    // Of live_, those not signed in, by the address that made them. A session that signs in
    // outside AdmitSignIn stays here until it closes, and is never chosen to make room.
    AddressRanking<Session> unsigned_;
    std::uint64_t nextSerial_ = 0;
    std::map<std::string, std::pair<SessionEnding, Clock::TimePoint>> endings_;
    std::set<std::string> pendingClose_;
};

} // namespace platform::web
