#pragma once
// The connections one listener holds, per client address. Below its capacity every connection
// is held; at it, a newcomer from an address holding few takes the place of the connection
// that has waited longest for its request head among those of an address holding the most
// (on an HTTPS port that is also one whose handshake has not ended), so a few dozen addresses
// keeping slow connections open cannot shut everyone else out. A connection whose request is
// being read or answered is never cut for room. Each admission looks at a few addresses'
// connections, however many are held.

#include "web/AddressRanking.h"
#include "web/HeadDeadline.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform::web {

class ConnectionTable {
public:
    explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

    // `connection` from `address` has just started: true when it is held (another may have
    // been cut to make room for it), false when there is no place for it (the caller cuts it).
    bool Admit(HeadDeadline::Watched& connection, const std::string& address);
    // The connection is closing; call before its socket is closed, so that it is never cut
    // once its socket number may have been reused. Unknown connections are ignored.
    void Remove(const HeadDeadline::Watched& connection);
    std::size_t Size() const;

private:
    // Under mutex_: the connection of an address holding at least two more than `held` that
    // has waited longest for its head; null when there is none.
    HeadDeadline::Watched* Victim(std::size_t held) const;

    std::size_t capacity_;
    mutable std::mutex mutex_;
    AddressRanking<HeadDeadline::Watched> connections_;
    std::uint64_t serial_ = 0;
};

} // namespace platform::web
