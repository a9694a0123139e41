#include "web/SessionRegistry.h"

#include "web/CurrentSession.h"
#include "web/RandomToken.h"

#include <vector>

namespace platform::web {

SessionRegistry::SessionRegistry(const Clock& clock, std::size_t maxLive, CloseHook onClose)
    : clock_(clock), maxLive_(maxLive), onClose_(std::move(onClose)) {}

SessionRegistry::~SessionRegistry() {
    CloseAll();
}

std::shared_ptr<Session> SessionRegistry::Create(SessionOrigin origin) {
    std::lock_guard lock(mutex_);
    if (live_.size() >= maxLive_)
        return nullptr;
    std::string id;
    do {
        id = NewRandomToken();
    } while (live_.count(id) != 0 || endings_.count(id) != 0);
    auto session = std::make_shared<Session>(id, std::move(origin), clock_.Now(), *this);
    live_.emplace(id, session);
    return session;
}

SessionRegistry::Found SessionRegistry::Lookup(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (auto it = live_.find(id); it != live_.end())
        return {it->second, std::nullopt};
    if (auto it = endings_.find(id); it != endings_.end()) {
        SessionEnding ending = std::move(it->second.first);
        endings_.erase(it);
        return {nullptr, std::move(ending)};
    }
    return {};
}

std::shared_ptr<Session> SessionRegistry::FindLive(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

bool SessionRegistry::IsIdleExpired(const Session& session) const {
    return clock_.Now() - session.LastActivity() >= IdleTimeout();
}

void SessionRegistry::Close(const std::shared_ptr<Session>& session, bool keepEnding) {
    {
        std::lock_guard lock(mutex_);
        auto it = live_.find(session->Id());
        if (it == live_.end() || it->second != session)
            return;  // closed already
        live_.erase(it);
        pendingClose_.erase(session->Id());
    }
    {
        CurrentSessionScope current(session.get());
        try {
            if (onClose_)
                onClose_(*session);
        } catch (...) {
            // A failing close hook must not keep the session alive.
        }
        session->DestroyContents();
    }
    if (keepEnding && session->IsTerminated()) {
        std::lock_guard lock(mutex_);
        endings_[session->Id()] = {{session->TerminationMessage(), session->RedirectUrl()},
                                   clock_.Now()};
    }
}

void SessionRegistry::RequestClose(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (live_.count(id) != 0)
        pendingClose_.insert(id);
}

void SessionRegistry::ClosePending() {
    std::vector<std::shared_ptr<Session>> doomed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& id : pendingClose_) {
            if (auto it = live_.find(id); it != live_.end())
                doomed.push_back(it->second);
        }
        pendingClose_.clear();
    }
    for (const auto& session : doomed) {
        std::lock_guard request(session->RequestMutex());
        Close(session, true);
    }
}

void SessionRegistry::SweepExpired() {
    ClosePending();
    std::vector<std::shared_ptr<Session>> candidates;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, session] : live_)
            candidates.push_back(session);
        const auto now = clock_.Now();
        for (auto it = endings_.begin(); it != endings_.end();) {
            if (now - it->second.second >= IdleTimeout())
                it = endings_.erase(it);
            else
                ++it;
        }
    }
    for (const auto& session : candidates) {
        std::unique_lock request(session->RequestMutex(), std::try_to_lock);
        if (request.owns_lock() && IsIdleExpired(*session))
            Close(session, false);
    }
}

void SessionRegistry::CloseAll() {
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, session] : live_)
            all.push_back(session);
    }
    for (const auto& session : all) {
        std::lock_guard request(session->RequestMutex());
        Close(session, false);
    }
}

std::size_t SessionRegistry::LiveCount() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

} // namespace platform::web
