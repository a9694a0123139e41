#include "ClientList.h"

#include "LocalTime.h"
#include "StationRecord.h"

#include "text/CaseFold.h"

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

TakenEntry TakeLocked(ClientList::Locked& locked, const ClientSignIn& who) {
    constexpr std::size_t kUserNameWidth = 50;
    constexpr std::size_t kClientIPWidth = 20;
    ClientObject* taken = nullptr;
    for (auto& entry : locked.Entries()) {
        // Names match without regard to case, as Users.xml rows do: "Bob" and "bob" are one
        // account and share one entry and one stream.
        if (!entry->FInUse || platform::text::EqualsIgnoreCase(entry->FUserName, who.userName)) {
            taken = entry.get();
            break;
        }
    }
    if (taken == nullptr)
        taken = &locked.Add();
    TakenEntry result{*taken, taken->FUserName};
    RetireOtherUsersStream(locked, *taken, result.previousUser, who.userName);
    taken->FInUse = true;
    taken->FUserName = CutToWidth(who.userName, kUserNameWidth);
    taken->FClientIP = CutToWidth(who.clientIP, kClientIPWidth);
    taken->FPort = who.port;
    taken->FLoginTime = LocalNow();
    taken->FSession = who.session;
    return result;
}

} // namespace

TakenEntry TakeClientEntry(ClientList& list, const ClientSignIn& who) {
    auto locked = list.Lock();
    return TakeLocked(locked, who);
}

std::optional<TakenEntry> RetakeClientEntry(ClientList& list, ClientObject& held, const ClientSignIn& who) {
    auto locked = list.Lock();
    if (held.FInUse && platform::text::EqualsIgnoreCase(held.FUserName, who.userName))
        return std::nullopt;
    return TakeLocked(locked, who);
}

void ReleaseClientEntry(ClientList& list, ClientObject& entry, const platform::web::Session* session) {
    auto locked = list.Lock();
    // A later sign-in of the same user may hold the entry now; its stream is its own.
    if (entry.FSession != session)
        return;
    entry.FInUse = false;
    entry.FSession = nullptr;
    if (entry.FStationThread)
        entry.FStationThread->FStopRequest = true;
}
