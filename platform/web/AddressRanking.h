#pragma once
// Things a server holds for its clients (connections, sessions), per client address and
// oldest first, with the addresses in order of how many they hold. A full table makes its room
// from the address holding the most, so a few dozen addresses taking places as fast as they
// can only ever push out each other's, never the one place of an address holding few. Every
// step is a few operations on one address's list and a logarithmic one on the order of
// addresses, however many things are held.
//
// Not locked: its owner calls it under its own lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace platform::web {

template <class T>
class AddressRanking {
public:
    struct Entry {
        T* item;
        std::uint64_t serial;  // orders things by age
    };
    using Entries = std::list<Entry>;  // oldest first

    AddressRanking() = default;
    AddressRanking(const AddressRanking&) = delete;
    AddressRanking& operator=(const AddressRanking&) = delete;

    // `item`, held for `address`, joins as the youngest of its address. Already held: ignored.
    void Add(T& item, const std::string& address, std::uint64_t serial) {
        if (where_.contains(&item))
            return;
        auto [found, made] = holders_.try_emplace(address);
        Holder& holder = found->second;
        if (made)
            holder.address = address;
        else
            ranking_.erase(holder.ranked);  // its key is about to change
        holder.entries.push_back({&item, serial});
        where_.emplace(&item, Place{&holder, std::prev(holder.entries.end())});
        holder.ranked = ranking_.insert(&holder).first;
    }

    // False when `item` was not held.
    bool Remove(const T& item) {
        const auto found = where_.find(&item);
        if (found == where_.end())
            return false;
        const Place place = found->second;
        where_.erase(found);
        Holder& holder = *place.holder;
        ranking_.erase(holder.ranked);
        holder.entries.erase(place.entry);
        if (holder.entries.empty()) {
            const std::string address = holder.address;
            holders_.erase(address);
        } else {
            holder.ranked = ranking_.insert(&holder).first;
        }
        return true;
    }

    bool Contains(const T& item) const { return where_.contains(&item); }
    std::size_t Size() const noexcept { return where_.size(); }

    std::size_t HeldBy(const std::string& address) const {
        const auto found = holders_.find(address);
        return found == holders_.end() ? 0 : found->second.entries.size();
    }
    // What `address` holds, oldest first; null when nothing.
    const Entries* Of(const std::string& address) const {
        const auto found = holders_.find(address);
        return found == holders_.end() ? nullptr : &found->second.entries;
    }
    // How many the address holding the most holds.
    std::size_t MostHeld() const { return ranking_.empty() ? 0 : (*ranking_.begin())->entries.size(); }

    // Goes through the addresses from the one holding the most (among equals, the one with the
    // oldest thing first), at most `limit` of them, calling `pick(entries)` until it names a
    // thing; that thing, or null.
    template <class Pick>
    T* FirstPicked(Pick&& pick, std::size_t limit = static_cast<std::size_t>(-1)) const {
        for (const Holder* holder : ranking_) {
            if (limit-- == 0)
                return nullptr;
            if (T* picked = pick(holder->entries))
                return picked;
        }
        return nullptr;
    }

private:
    struct Holder;
    struct MostFirst {
        bool operator()(const Holder* a, const Holder* b) const noexcept {
            // Ranked holders always hold something.
            return std::tuple(b->entries.size(), a->entries.front().serial, std::string_view(a->address)) <
                   std::tuple(a->entries.size(), b->entries.front().serial, std::string_view(b->address));
        }
    };
    struct Holder {
        std::string address;
        Entries entries;
        typename std::set<Holder*, MostFirst>::iterator ranked;  // its place in ranking_
    };
    struct Place {
        Holder* holder;
        typename Entries::iterator entry;
    };

    std::unordered_map<std::string, Holder> holders_;  // by address; nodes never move
    std::set<Holder*, MostFirst> ranking_;
    std::unordered_map<const T*, Place> where_;
};

} // namespace platform::web
