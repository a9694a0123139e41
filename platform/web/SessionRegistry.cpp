/*
 * Holds the live sessions in live_ by id, each with a serial for creation order, and keeps those
 * not signed in per address in unsigned_, from which victims are picked to make room. mutex_
 * guards the tables. A session's RequestMutex is taken only after mutex_ has been let go, and
 * Close runs the hook and frees the contents outside mutex_. Sessions ended from elsewhere wait in
 * pendingClose_ until ClosePending closes them. Their endings wait in endings_ until Lookup hands
 * one out once, or until it is older than the idle time-out.
 */
#include "web/SessionRegistry.h"

#include "web/CurrentSession.h"
#include "web/RandomToken.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace platform::web {

SessionRegistry::SessionRegistry(const Clock& clock, std::size_t maxLive, CloseHook onClose)
    : clock_(clock), maxLive_(maxLive), onClose_(std::move(onClose)) {}

SessionRegistry::~SessionRegistry() {
    CloseAll();
}

std::shared_ptr<Session> SessionRegistry::Create(SessionOrigin origin) {
    std::set<const Session*> busy;  // sessions serving a request, which cannot be closed now
    // Each round either returns or closes or skips one victim, and busy only grows, so RoomFor
    // runs out of candidates at last.
    for (;;) {
        std::shared_ptr<Session> victim;
        {
            std::lock_guard lock(mutex_);
            bool full = false;
            victim = RoomFor(origin.remoteAddress, busy, full);
            if (full)
                return nullptr;
            if (!victim) {
                std::string id = FreshId();
                auto session = std::make_shared<Session>(id, std::move(origin), clock_.Now(), *this);
                live_.emplace(id, Live{session, nextSerial_});
                // live_ and unsigned_ share the serial, so both order sessions by creation.
                unsigned_.Add(*session, session->RemoteAddress(), nextSerial_++);
                return session;
            }
        }
        // A try-lock, so creating never waits on another session's request; a busy victim is
        // skipped and the next round picks another. It closes with no ending kept.
        std::unique_lock request(victim->RequestMutex(), std::try_to_lock);
        if (request.owns_lock())
            Close(victim, false);
        else
            busy.insert(victim.get());
    }
}

std::string SessionRegistry::FreshId() const {
    std::string id;
    do {
        id = NewRandomToken();
    } while (live_.count(id) != 0 || endings_.count(id) != 0);
    return id;
}

std::optional<std::string> SessionRegistry::Renew(Session& session) {
    std::lock_guard lock(mutex_);
    const auto it = live_.find(session.Id());
    // The id must still name this very session; a session already closed gets nothing.
    if (it == live_.end() || it->second.session.get() != &session)
        return std::nullopt;
    std::string id = FreshId();
    Live live = std::move(it->second);
    live_.erase(it);
    // A close asked for under the old id still applies.
    if (pendingClose_.erase(session.Id()) != 0)
        pendingClose_.insert(id);
    // Renamed only after the pending close moved, which was found under the old id.
    session.SetId(id);
    live_.emplace(id, std::move(live));
    return id;
}

std::shared_ptr<Session> SessionRegistry::RoomFor(const std::string& address,
                                                  const std::set<const Session*>& busy,
                                                  bool& full) {
    // Sessions serving a request cannot be closed now; there are never more of them than
    // requests being served, so passing over them is bounded work.
    const auto oldestFree = [&](const AddressRanking<Session>::Entries& entries) -> Session* {
        for (const auto& entry : entries) {
            // Signed-in sessions can remain in unsigned_ (signed in outside AdmitSignIn), so they
            // are checked here and never evicted.
            if (!busy.contains(entry.item) && !entry.item->IsSignedIn())
                return entry.item;
        }
        return nullptr;
    };
    const auto* own = unsigned_.Of(address);
    const std::size_t held = own != nullptr ? own->size() : 0;
    Session* victim = nullptr;
    // At 32 unsigned sessions from one address, that address gives up its own oldest one whatever
    // the total.
    if (held >= kMaxUnsignedSessionsPerAddress) {
        victim = oldestFree(*own);
    } else if (live_.size() >= maxLive_) {
        // The newcomer counted, its own address gives up one as soon as it holds as many as any.
        if (own != nullptr && held + 1 >= unsigned_.MostHeld())
            victim = oldestFree(*own);
        if (victim == nullptr)
            victim = unsigned_.FirstPicked(oldestFree);
    } else {
        // Under both caps there is room: no victim, and full stays false.
        return nullptr;
    }
    // Full only when a victim was needed and every candidate was signed in or busy.
    full = victim == nullptr;
    return victim != nullptr ? victim->shared_from_this() : nullptr;
}

SessionRegistry::Found SessionRegistry::Lookup(const std::string& id) {
    if (auto live = FindLive(id))
        return {std::move(live), std::nullopt};
    // Not live (or no longer): its ending is shown once, which changes the table.
    std::lock_guard lock(mutex_);
    // Checked again under the exclusive lock, since the tables may have changed after the shared
    // lock was let go.
    if (auto it = live_.find(id); it != live_.end())
        return {it->second.session, std::nullopt};
    if (auto it = endings_.find(id); it != endings_.end()) {
        SessionEnding ending = std::move(it->second.first);
        // Erased as it is returned, so the ending is shown to one request only.
        endings_.erase(it);
        return {nullptr, std::move(ending)};
    }
    return {};
}

std::shared_ptr<Session> SessionRegistry::FindLive(const std::string& id) const {
    std::shared_lock lock(mutex_);
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second.session;
}

bool SessionRegistry::IsIdleExpired(const Session& session) const {
    // Example: with the default 20-minute time-out, a session last active exactly 20 minutes ago
    // has expired.
    return clock_.Now() - session.LastActivity() >= IdleTimeout();
}

void SessionRegistry::Close(const std::shared_ptr<Session>& session, bool keepEnding) {
    {
        std::lock_guard lock(mutex_);
        auto it = live_.find(session->Id());
        // Comparing pointers keeps a second close, or an id now naming another session, from doing
        // anything.
        if (it == live_.end() || it->second.session != session)
            return;  // closed already
        live_.erase(it);
        unsigned_.Remove(*session);
        pendingClose_.erase(session->Id());
    }
    {
        // With the session current, a Terminate from the hook does not ask the closer again.
        CurrentSessionScope current(session.get());
        try {
            if (onClose_)
                onClose_(*session);
        } catch (...) {
            // A failing close hook must not keep the session alive.
        }
        // Runs even when the hook throws, so the forms and data are always freed.
        session->DestroyContents();
    }
    // Stored by the session's id, which FreshId will not hand out while the ending is kept.
    if (keepEnding && session->IsTerminated()) {
        std::lock_guard lock(mutex_);
        endings_[session->Id()] = {{session->TerminationMessage(), session->RedirectUrl()},
                                   clock_.Now()};
    }
}

void SessionRegistry::RequestClose(const std::string& id) {
    std::lock_guard lock(mutex_);
    // Ids not live are ignored; the close happens in ClosePending.
    if (live_.count(id) != 0)
        pendingClose_.insert(id);
}

SignInAdmission SessionRegistry::AdmitSignIn(Session& session, const std::string& account) {
    std::lock_guard lock(mutex_);
    // The leaving sessions are worked out first, so they do not count against the address.
    // Example: an address with 64 signed-in sessions, one of them this account's least recently
    // used, counts 63 and is admitted.
    const auto leaving = MakeRoomInAccount(session, account);
    // A refused sign-in leaves the account's other sessions untouched.
    if (SignedInFrom(session.RemoteAddress(), session, leaving) >= kMaxSignedInSessionsPerAddress)
        return SignInAdmission::AddressFull;
    // Closed once the requests that hold them (this one included) are done, outside any lock.
    for (const auto& victim : leaving)
        pendingClose_.insert(victim->Id());
    session.MarkSignedIn(account);
    // Leaving unsigned_ keeps it from being picked to make room.
    unsigned_.Remove(session);
    return SignInAdmission::Admitted;
}

std::vector<std::shared_ptr<Session>> SessionRegistry::MakeRoomInAccount(
    const Session& newcomer, const std::string& account) const {
    if (account.empty())
        return {};
    std::vector<const Live*> held;
    for (const auto& [id, live] : live_) {
        const Session& other = *live.session;
        // Sessions already pending a close are leaving anyway, so they do not count.
        if (&other != &newcomer && other.IsSignedIn() && pendingClose_.count(id) == 0 &&
            other.Account() == account)
            held.push_back(&live);
    }
    if (held.size() < kMaxSignedInSessionsPerAccount)
        return {};
    // Least recently used first; among equals, the oldest.
    std::sort(held.begin(), held.end(), [](const Live* a, const Live* b) {
        return std::tuple(a->session->LastActivity(), a->serial) <
               std::tuple(b->session->LastActivity(), b->serial);
    });
    std::vector<std::shared_ptr<Session>> leaving;
    // Example: with 9 held and a cap of 8, i runs 0 and 1, so two leave and 7 stay beside the
    // newcomer; with 8 held, one leaves.
    for (std::size_t i = 0; i + kMaxSignedInSessionsPerAccount <= held.size(); ++i)
        leaving.push_back(held[i]->session);
    return leaving;
}

std::size_t SessionRegistry::SignedInFrom(const std::string& address, const Session& newcomer,
                                          const std::vector<std::shared_ptr<Session>>& leaving) const {
    std::size_t count = 0;
    for (const auto& [id, live] : live_) {
        const Session& other = *live.session;
        if (&other == &newcomer || !other.IsSignedIn() || pendingClose_.count(id) != 0 ||
            other.RemoteAddress() != address)
            continue;
        const bool goes = std::any_of(leaving.begin(), leaving.end(),
                                      [&](const auto& victim) { return victim.get() == &other; });
        count += goes ? 0 : 1;
    }
    return count;
}

bool SessionRegistry::HasPendingCloses() const {
    std::shared_lock lock(mutex_);
    return !pendingClose_.empty();
}

void SessionRegistry::ClosePending() {
    std::vector<std::shared_ptr<Session>> doomed;
    {
        std::lock_guard lock(mutex_);
        // Ids no longer live are dropped; the set is emptied under the lock.
        for (const auto& id : pendingClose_) {
            if (auto it = live_.find(id); it != live_.end())
                doomed.push_back(it->second.session);
        }
        pendingClose_.clear();
    }
    for (const auto& session : doomed) {
        // Waits for the session's running request, which is why the caller must hold no session
        // lock; the ending is kept for its browser.
        std::lock_guard request(session->RequestMutex());
        Close(session, true);
    }
}

void SessionRegistry::SweepExpired() {
    ClosePending();
    std::vector<std::shared_ptr<Session>> candidates;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, live] : live_)
            candidates.push_back(live.session);
        const auto now = clock_.Now();
        for (auto it = endings_.begin(); it != endings_.end();) {
            // An ending kept longer than the idle time-out is forgotten unshown.
            if (now - it->second.second >= IdleTimeout())
                it = endings_.erase(it);
            else
                ++it;
        }
    }
    for (const auto& session : candidates) {
        // Sessions serving a request are skipped, and expiry is judged only once the request lock
        // is held.
        std::unique_lock request(session->RequestMutex(), std::try_to_lock);
        if (request.owns_lock() && IsIdleExpired(*session))
            Close(session, false);
    }
}

void SessionRegistry::CloseAll() {
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, live] : live_)
            all.push_back(live.session);
    }
    for (const auto& session : all) {
        // At shutdown each running request is waited for, and no ending is kept.
        std::lock_guard request(session->RequestMutex());
        Close(session, false);
    }
}

std::size_t SessionRegistry::LiveCount() const {
    std::shared_lock lock(mutex_);
    return live_.size();
}

} // namespace platform::web
