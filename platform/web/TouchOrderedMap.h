#pragma once
// A map by text key that keeps its entries in the order they were last touched, so that the
// stalest is found, dropped or passed over in constant time however many entries it holds.
// Tables that must stay bounded while outside clients fill them (failed sign-ins, addresses
// known to an account) drop from the stale end instead of searching the whole table.

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform::web {

template <class Value>
class TouchOrderedMap {
public:
    TouchOrderedMap() = default;
    TouchOrderedMap(const TouchOrderedMap&) = delete;
    TouchOrderedMap& operator=(const TouchOrderedMap&) = delete;

    std::size_t Size() const noexcept { return index_.size(); }
    // The bytes of all keys held.
    std::size_t KeyBytes() const noexcept { return keyBytes_; }
    bool Empty() const noexcept { return index_.empty(); }

    // The value of `key`, left where it stands; null when there is none.
    Value* Find(std::string_view key) {
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : &found->second->second;
    }
    const Value* Find(std::string_view key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : &found->second->second;
    }

    // The value of `key` (a default one when there was none), now the most recently touched.
    Value& Touch(std::string_view key) {
        if (const auto found = index_.find(key); found != index_.end()) {
            order_.splice(order_.end(), order_, found->second);
            return found->second->second;
        }
        order_.emplace_back(std::string(key), Value{});
        keyBytes_ += key.size();
        const auto placed = std::prev(order_.end());
        index_.emplace(std::string_view(placed->first), placed);
        return placed->second;
    }

    void Erase(std::string_view key) {
        const auto found = index_.find(key);
        if (found == index_.end())
            return;
        const auto placed = found->second;
        keyBytes_ -= placed->first.size();
        index_.erase(found);
        order_.erase(placed);
    }

    // The value touched longest ago; null when empty.
    Value* Stalest() { return order_.empty() ? nullptr : &order_.front().second; }
    void DropStalest() {
        if (!order_.empty())
            Erase(order_.front().first);
    }
    // The stalest entry goes to the fresh end unchanged: it must stay, and what was behind it
    // is looked at next.
    void PassOverStalest() {
        if (!order_.empty())
            order_.splice(order_.end(), order_, order_.begin());
    }

private:
    using Order = std::list<std::pair<std::string, Value>>;
    struct KeyHash {
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    Order order_;  // the stalest first
    std::size_t keyBytes_ = 0;
    std::unordered_map<std::string_view, typename Order::iterator, KeyHash> index_;  // keys point into order_
};

} // namespace platform::web
