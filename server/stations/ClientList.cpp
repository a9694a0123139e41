#include "ClientList.h"

#include "LocalTime.h"
#include "StationRecord.h"

#include "text/CaseFold.h"

TakenEntry TakeClientEntry(ClientList& list, const ClientSignIn& who) {
    constexpr std::size_t kUserNameWidth = 50;
    constexpr std::size_t kClientIPWidth = 20;
    auto locked = list.Lock();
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
    taken->FInUse = true;
    taken->FUserName = CutToWidth(who.userName, kUserNameWidth);
    taken->FClientIP = CutToWidth(who.clientIP, kClientIPWidth);
    taken->FPort = who.port;
    taken->FLoginTime = LocalNow();
    taken->FSession = who.session;
    return result;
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
