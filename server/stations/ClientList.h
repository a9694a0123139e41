#pragma once
// The signed-in users' entries, shared by the login page, the administration page and the
// session close: one entry per user name, reused by the user's next sign-in and never removed,
// so an entry and the personal stream hanging off it live until the process ends.

#include "ClientObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ClientList {
public:
    // The entries with the list locked for as long as the view lives. Code holding it must not
    // call anything that can take the lock again (a session's close does).
    class Locked {
    public:
        explicit Locked(ClientList& list) : lock_(list.mutex_), entries_(list.entries_), retired_(list.retired_) {}
        std::vector<std::unique_ptr<ClientObject>>& Entries() noexcept { return entries_; }
        // Personal streams ended because their entry went to another user, until their threads
        // have finished (the shutdown joins those left).
        std::vector<std::shared_ptr<TStationThread>>& Retired() noexcept { return retired_; }
        ClientObject& Add() { return *entries_.emplace_back(std::make_unique<ClientObject>()); }

    private:
        std::unique_lock<std::mutex> lock_;
        std::vector<std::unique_ptr<ClientObject>>& entries_;
        std::vector<std::shared_ptr<TStationThread>>& retired_;
    };

    Locked Lock() { return Locked(*this); }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ClientObject>> entries_;
    std::vector<std::shared_ptr<TStationThread>> retired_;
};

// Who signs in, for the entry they take.
struct ClientSignIn {
    std::string userName;  // as typed
    std::string clientIP;
    std::int32_t port = 0;
    platform::web::Session* session = nullptr;
};

struct TakenEntry {
    ClientObject& entry;
    std::string previousUser;  // the entry's user before (empty for a new entry)
};

// Under the list's lock: the first entry that is free or carries the user's name (ignoring
// case), else a new one, marked in use and filled for `who`. A personal stream the entry holds
// for another user is ended at once: it belongs to that user's port, which the user's next
// stream will need, and it must not carry on on anyone else's.
TakenEntry TakeClientEntry(ClientList& list, const ClientSignIn& who);

// Under the list's lock: nothing while `held`, the entry `who`'s session took at sign-in, is
// still in use for that user (another session of the same user may hold it now). Once that
// other session has given it up, or another user has taken it since, the user's entry is taken
// again as TakeClientEntry does: the session acts on its own user's entry and port, never on
// whoever holds its old entry now.
std::optional<TakenEntry> RetakeClientEntry(ClientList& list, ClientObject& held, const ClientSignIn& who);

// Under the list's lock: frees `entry` when `session` still holds it, and asks its personal
// stream to stop. An entry a later sign-in has taken over is left to that session.
void ReleaseClientEntry(ClientList& list, ClientObject& entry, const platform::web::Session* session);
