/*
 * Applies the IPMan.xml rows to each player's address, rebuilding the Block and Allow sets under
 * FMutex whenever the shared reader returns a new version of the file, so every query first
 * refreshes.
 */
#include "StreamAccessList.h"

#include "net/ClientAddress.h"

StreamAccessList::StreamAccessList(std::filesystem::path File) : FFile(std::move(File)) {}

bool StreamAccessList::IsAllowed(std::string_view Address) {
    try {
        // Any address that cannot be converted throws here, and the catch below turns it into a
        // refusal.
        const auto address = platform::net::ToDottedIPv4(Address);
        std::lock_guard lock(FMutex);
        Refresh();
        switch (FList->state) {
        case AccessListContents::State::Missing:
            return true;
        case AccessListContents::State::Unreadable:
            return false;
        case AccessListContents::State::Readable:
            return !FExcluded.contains(address) || FIncluded.contains(address);
        }
    } catch (...) {
    }
    return false;
}

std::set<std::string> StreamAccessList::Excluded() {
    std::lock_guard lock(FMutex);
    Refresh();
    return FExcluded;
}

std::set<std::string> StreamAccessList::Included() {
    std::lock_guard lock(FMutex);
    Refresh();
    return FIncluded;
}

void StreamAccessList::Refresh() {
    auto list = CurrentAccessList(FFile);
    // Compared by pointer: the same shared contents mean no new read, so the sets are kept.
    if (list == FList)
        return;
    FList = std::move(list);
    FExcluded.clear();
    FIncluded.clear();
    for (const auto& row : FList->rows) {
        // Exact comparisons: a row written "block" is in neither list.
        if (row.Access == "Block")
            FExcluded.insert(row.IP);
        else if (row.Access == "Allow")
            FIncluded.insert(row.IP);
    }
}
