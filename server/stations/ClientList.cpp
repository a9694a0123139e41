#include "ClientList.h"

#include "LocalTime.h"
#include "StationRecord.h"

#include "text/CaseFold.h"

#include <algorithm>

namespace {

// Ends the personal stream `entry` holds for its previous user, `previousUser`, when someone
// else takes the entry.
void RetireOtherUsersStream(ClientList::Locked& locked, ClientObject& entry, const std::string& previousUser,
                            const std::string& newUser) {
    auto& retired = locked.Retired();
    // Threads that have ended are joined now (at once: they are done).
    std::erase_if(retired, [](const auto& thread) { return thread->WaitFor(std::chrono::milliseconds(0)); });
    if (!entry.FStationThread || platform::text::EqualsIgnoreCase(previousUser, newUser))
        return;
    // Ended without the pause a stop keeps for its players: the port is free again at once.
    entry.FStationThread->Terminate();
    retired.push_back(std::move(entry.FStationThread));
    entry.FStationThread.reset();
}

} // namespace

namespace {

bool HeldBy(const ClientObject& entry, const platform::web::Session* session) {
    return std::find(entry.FHolders.begin(), entry.FHolders.end(), session) != entry.FHolders.end();
}

// The user's own entry first, held or free: one user has one port and one stream, and an
// entry left from the user's last session keeps that stream for him. Else the first free one.
ClientObject* FindEntryFor(ClientList::Locked& locked, const std::string& userName) {
    for (auto& entry : locked.Entries()) {
        // Names match without regard to case, as Users.xml rows do: "Bob" and "bob" are one
        // account and share one entry and one stream.
        if (platform::text::EqualsIgnoreCase(entry->FUserName, userName))
            return entry.get();
    }
    for (auto& entry : locked.Entries()) {
        if (!entry->FInUse)
            return entry.get();
    }
    return nullptr;
}

TakenEntry TakeLocked(ClientList::Locked& locked, const ClientSignIn& who) {
    constexpr std::size_t kUserNameWidth = 50;
    constexpr std::size_t kClientIPWidth = 20;
    ClientObject* taken = FindEntryFor(locked, who.userName);
    if (taken == nullptr)
        taken = &locked.Add();
    TakenEntry result{*taken, taken->FUserName};
    const bool heldByUser = taken->FInUse && platform::text::EqualsIgnoreCase(result.previousUser, who.userName);
    const bool samePort = taken->FPort == who.port;
    RetireOtherUsersStream(locked, *taken, result.previousUser, who.userName);
    if (!heldByUser)
        taken->FHolders.clear();
    if (!HeldBy(*taken, who.session))
        taken->FHolders.push_back(who.session);
    taken->FInUse = true;
    taken->FUserName = CutToWidth(who.userName, kUserNameWidth);
    taken->FClientIP = CutToWidth(who.clientIP, kClientIPWidth);
    taken->FPort = who.port;
    taken->FLoginTime = LocalNow();
    taken->FSession = who.session;
    // A stream another session of the user holds plays on as it is; one left from the user's
    // ended sessions comes back to him (on his port as it stands now).
    if (!heldByUser || !samePort)
        HandOverPersonalStream(*taken);
    return result;
}

} // namespace

TakenEntry TakeClientEntry(ClientList& list, const ClientSignIn& who) {
    auto locked = list.Lock();
    return TakeLocked(locked, who);
}

void ActOnClientEntry(ClientList& list, ClientObject*& held, const ClientSignIn& who,
                      const std::function<void(ClientObject&)>& act) {
    auto locked = list.Lock();
    const bool stillOwn = held != nullptr && held->FInUse && HeldBy(*held, who.session) &&
                          platform::text::EqualsIgnoreCase(held->FUserName, who.userName);
    if (!stillOwn)
        held = &TakeLocked(locked, who).entry;
    act(*held);
}

void ReleaseClientEntry(ClientList& list, ClientObject& entry, const platform::web::Session* session) {
    auto locked = list.Lock();
    // A later sign-in of another user may hold the entry now; its stream is its own.
    if (!HeldBy(entry, session))
        return;
    std::erase(entry.FHolders, session);
    if (entry.FSession == session)
        entry.FSession = entry.FHolders.empty() ? nullptr : entry.FHolders.back();
    // Another session of the user still plays the stream.
    if (!entry.FHolders.empty())
        return;
    entry.FInUse = false;
    entry.FSession = nullptr;
    if (entry.FStationThread)
        entry.FStationThread->FStopRequest = true;
}
