#include "web/ConnectionTable.h"

#include <limits>

namespace platform::web {

namespace {

// Addresses looked at for a connection to cut, from the one holding the most. Each holds at
// most a few dozen connections, so an admission is a bounded amount of work.
constexpr std::size_t kAddressesLookedAt = 4;

} // namespace

bool ConnectionTable::Admit(HeadDeadline::Watched& connection, const std::string& address) {
    std::lock_guard lock(mutex_);
    if (connections_.Size() >= capacity_) {
        HeadDeadline::Watched* victim = Victim(connections_.HeldBy(address));
        if (victim == nullptr)
            return false;
        connections_.Remove(*victim);
        victim->Cut();
    }
    connections_.Add(connection, address, serial_++);
    return true;
}

HeadDeadline::Watched* ConnectionTable::Victim(std::size_t held) const {
    // Only from an address holding at least two more than the newcomer's: after the move it
    // still holds as many, so two addresses never take a place back and forth.
    return connections_.FirstPicked(
        [held](const AddressRanking<HeadDeadline::Watched>::Entries& entries) -> HeadDeadline::Watched* {
            if (entries.size() < held + 2)
                return nullptr;
            HeadDeadline::Watched* longest = nullptr;
            std::int64_t since = std::numeric_limits<std::int64_t>::max();
            for (const auto& entry : entries) {
                const std::int64_t waiting = entry.item->WaitingSince();
                if (waiting != 0 && waiting < since) {
                    longest = entry.item;
                    since = waiting;
                }
            }
            return longest;
        },
        kAddressesLookedAt);
}

void ConnectionTable::Remove(const HeadDeadline::Watched& connection) {
    std::lock_guard lock(mutex_);
    connections_.Remove(connection);
}

std::size_t ConnectionTable::Size() const {
    std::lock_guard lock(mutex_);
    return connections_.Size();
}

} // namespace platform::web
