#pragma once
// The signed-in users' entries, shared by the login page, the administration page and the
// session close: one entry per user name, reused by the user's next sign-in and never removed,
// so an entry and the personal stream hanging off it live until the process ends.

#include "OwnedThread.h"

#include "data/DataValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::web {
class Session;
}

class ClientObject {
public:
    bool FInUse = false;
    std::int32_t FPort = 0;
    platform::data::DateTimeValue FLoginTime{};
    std::string FClientIP;  // at most 20 characters
    std::string FUserName;  // at most 50 characters, as typed at sign-in
    // The session holding the entry; cleared under the list's lock by the session's close
    // before the session is freed.
    platform::web::Session* FSession = nullptr;
    std::shared_ptr<OwnedThread> FStationThread;  // the personal stream, once started
};

class ClientList {
public:
    // The entries with the list locked for as long as the view lives. Code holding it must not
    // call anything that can take the lock again (a session's close does).
    class Locked {
    public:
        explicit Locked(ClientList& list) : lock_(list.mutex_), entries_(list.entries_) {}
        std::vector<std::unique_ptr<ClientObject>>& Entries() noexcept { return entries_; }
        ClientObject& Add() { return *entries_.emplace_back(std::make_unique<ClientObject>()); }

    private:
        std::unique_lock<std::mutex> lock_;
        std::vector<std::unique_ptr<ClientObject>>& entries_;
    };

    Locked Lock() { return Locked(*this); }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ClientObject>> entries_;
};
