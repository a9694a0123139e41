#pragma once
// The signed-in users' entries, shared by the login page, the administration page and the
// session close: one entry per user name, reused by the user's next sign-in and never removed,
// so an entry and the personal stream hanging off it live until the process ends.

#include "ClientObject.h"

#include <cstdint>
#include <functional>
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

// Under the list's lock: the entry that carries the user's name (ignoring case), else the first
// free one, else a new one, marked in use and filled for `who`, whose session joins the
// entry's holders. A personal stream the entry holds for another user is ended at once: it
// belongs to that user's port, which the user's next stream will need, and it must not carry
// on on anyone else's. A stream left from the user's own earlier sessions is handed back to
// the user (HandOverPersonalStream) unless another session of the user holds it now.
TakenEntry TakeClientEntry(ClientList& list, const ClientSignIn& who);

// The one way a session acts on its user's entry and personal stream. Under the list's lock:
// `held` (the entry the session took) while the session still holds it for its user, else the
// user's entry taken again as TakeClientEntry does, `held` then naming it; `act` runs on it
// before the lock is let go, so no other sign-in moves the entry's stream meanwhile and two
// sessions of one user never start two streams. `act` must not take the list's lock.
void ActOnClientEntry(ClientList& list, ClientObject*& held, const ClientSignIn& who,
                      const std::function<void(ClientObject&)>& act);

// Under the list's lock: `session` stops holding `entry`. When no other session of the user
// holds it, the entry is freed and its personal stream asked to stop. An entry another user's
// sign-in has taken over since is left alone.
void ReleaseClientEntry(ClientList& list, ClientObject& entry, const platform::web::Session* session);
