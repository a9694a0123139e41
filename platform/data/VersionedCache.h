#pragma once
// What the clones of a table derive from one version of its rows (the folded copy of a column
// that searches scan, the order a sort gives), made once when first asked and shared until the
// rows change. Callers asking at once wait for one making instead of each making it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::data {

template <class Key, class Value>
class VersionedCache {
public:
    // The value for `key` at `version`, made by `make` unless already made. Versions rise: a
    // caller still on an older version gets a value of its own, and the cache stays.
    template <class Make>
    std::shared_ptr<const Value> Get(const Key& key, std::uint64_t version, Make&& make) {
        std::lock_guard lock(mutex_);
        if (version < version_)
            return make();
        if (version > version_) {
            entries_.clear();
            version_ = version;
        }
        for (const auto& [known, value] : entries_)
            if (known == key)
                return value;
        std::shared_ptr<const Value> value = make();
        entries_.emplace_back(key, value);
        return value;
    }

private:
    std::mutex mutex_;
    std::uint64_t version_ = 0;
    std::vector<std::pair<Key, std::shared_ptr<const Value>>> entries_;
};

} // namespace platform::data
