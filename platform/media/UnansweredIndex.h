#pragma once
// The connections a stream server holds that await an answer (nothing sent yet, or a describe
// before the stream's first header), in the order they began to wait, overall and per address,
// and which of them to close to stay within the caps. Idle sockets must neither lock players
// out nor take the descriptors players need; but a burst of players from one address (a
// household behind NAT, players reconnecting after a profile change) is normal, and each of
// them sends its request a moment after it connects. Every step costs the same however many
// connections wait: one address flooding the port must not slow the server's loop down.

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::media {

struct UnansweredLimits {
    // Per address, of the connections that have waited longer than `grace`.
    std::size_t perAddress = 16;
    // Per address, of the connections still inside the grace: room for a burst of players.
    std::size_t perAddressInGrace = 256;
    // Of all connections, whatever their age.
    std::size_t total = 512;
    // A connection younger than this may still be a player whose request is on its way.
    std::chrono::milliseconds grace{1000};
};

template <typename Key>
class UnansweredIndex {
public:
    using Clock = std::chrono::steady_clock;

    explicit UnansweredIndex(UnansweredLimits limits = {}) : limits_(limits) {}

    const UnansweredLimits& Limits() const noexcept { return limits_; }
    bool Empty() const noexcept { return entries_.empty(); }
    std::size_t Size() const noexcept { return entries_.size(); }
    bool Contains(const Key& key) const { return entries_.contains(key); }

    // Notes that `key` awaits an answer from `since` on. Keys are noted as they begin to wait,
    // so the order of noting is the order of age; a key noted again with another time begins
    // again at the back.
    void Note(const Key& key, std::string_view address, Clock::time_point since) {
        if (const auto found = entries_.find(key); found != entries_.end()) {
            if (found->second.since == since)
                return;
            Forget(key);
        }
        auto place = addresses_.find(address);
        if (place == addresses_.end())
            place = addresses_.emplace(std::string(address), AddressQueues{}).first;
        auto& young = place->second.young;
        young.push_back(key);
        byAge_.push_back(key);
        entries_.emplace(key, Entry{place->first, since, true, std::prev(young.end()), std::prev(byAge_.end())});
    }

    // The key awaits nothing any more (answered, or closed). Unknown keys are ignored.
    void Forget(const Key& key) {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return;
        const Entry& entry = found->second;
        const auto place = addresses_.find(entry.address);
        auto& queues = place->second;
        (entry.young ? queues.young : queues.old).erase(entry.inAddress);
        byAge_.erase(entry.inAge);
        entries_.erase(found);
        if (queues.young.empty() && queues.old.empty())
            addresses_.erase(place);
    }

    // What to close for `address` to be within its caps at `now` (its oldest first), and then
    // for all to be within the total (the oldest of all). Nothing is forgotten here: the
    // caller forgets what it closes.
    std::vector<Key> OverCaps(std::string_view address, Clock::time_point now) {
        std::vector<Key> victims;
        if (const auto place = addresses_.find(address); place != addresses_.end())
            AddressVictims(place->second, now, victims);
        TotalVictims(victims);
        return victims;
    }

    // The same for every address (one step per address that has connections waiting).
    std::vector<Key> OverCaps(Clock::time_point now) {
        std::vector<Key> victims;
        for (auto& [address, queues] : addresses_)
            AddressVictims(queues, now, victims);
        TotalVictims(victims);
        return victims;
    }

private:
    using Queue = std::list<Key>;
    struct Entry {
        std::string_view address; // the key of its address's queues, which outlive it
        Clock::time_point since;
        bool young;               // in its address's young queue, else in its old one
        typename Queue::iterator inAddress;
        typename Queue::iterator inAge;
    };
    struct AddressQueues {
        Queue young; // inside the grace, oldest first
        Queue old;   // past it, oldest first
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    // Moves the connections whose grace is over from the young queue to the old one; each
    // connection moves once.
    void Age(AddressQueues& queues, Clock::time_point now) {
        while (!queues.young.empty()) {
            Entry& entry = entries_.at(queues.young.front());
            if (now - entry.since < limits_.grace)
                return;
            entry.young = false;
            queues.old.splice(queues.old.end(), queues.young, queues.young.begin());
        }
    }

    void AddressVictims(AddressQueues& queues, Clock::time_point now, std::vector<Key>& victims) {
        Age(queues, now);
        TakeOldest(queues.old, limits_.perAddress, victims);
        TakeOldest(queues.young, limits_.perAddressInGrace, victims);
    }

    static void TakeOldest(const Queue& queue, std::size_t allowed, std::vector<Key>& victims) {
        auto at = queue.begin();
        for (std::size_t excess = queue.size() > allowed ? queue.size() - allowed : 0; excess > 0; --excess)
            victims.push_back(*at++);
    }

    void TotalVictims(std::vector<Key>& victims) const {
        if (entries_.size() <= limits_.total + victims.size())
            return;
        const std::unordered_set<Key> chosen(victims.begin(), victims.end());
        auto excess = entries_.size() - victims.size() - limits_.total;
        for (auto at = byAge_.begin(); excess > 0 && at != byAge_.end(); ++at) {
            if (!chosen.contains(*at)) {
                victims.push_back(*at);
                --excess;
            }
        }
    }

    UnansweredLimits limits_;
    Queue byAge_; // every key, oldest first
    std::unordered_map<Key, Entry> entries_;
    std::unordered_map<std::string, AddressQueues, TextHash, std::equal_to<>> addresses_;
};

} // namespace platform::media
