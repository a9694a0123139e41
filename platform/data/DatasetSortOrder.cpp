#include "data/DatasetSortOrder.h"

#include "data/DataValue.h"
#include "text/Collation.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <string_view>

namespace platform::data {
namespace {

// One row's place and its first key, with the key's first eight bytes as a number so that most
// comparisons decide without leaving the entry.
struct Entry {
    std::uint64_t head;
    const char* first;
    std::uint32_t size;
    std::uint32_t row;

    std::string_view First() const noexcept { return {first, size}; }
};

// The first eight bytes of `key` (zeros after a shorter one), in an order that compares as the
// bytes do.
std::uint64_t Head(std::string_view key) noexcept {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 8));
    std::uint64_t head = 0;
    for (const unsigned char byte : bytes)
        head = head << 8 | byte;
    return head;
}

bool IsText(FieldType type) noexcept { return type == FieldType::String || type == FieldType::Memo; }

constexpr std::size_t kRowsKeyedInHalves = 20000;

// The collation keys of rows [from, to) of a text column, one after another, and where each
// ends.
struct Keys {
    std::string bytes;
    std::vector<std::size_t> ends;
};

Keys MakeKeys(const SortColumn& column, const std::vector<RowPtr>& rows, std::size_t from, std::size_t to) {
    Keys keys;
    keys.ends.reserve(to - from);
    keys.bytes.reserve((to - from) * 48);
    for (std::size_t i = from; i < to; ++i) {
        text::AppendSortKey(keys.bytes, rows[i]->Value(column.field));
        keys.ends.push_back(keys.bytes.size());
    }
    return keys;
}

// The first column's values as keys whose bytes compare as CompareStoredValues compares the
// values: a text's collation key made once here instead of collating at every comparison,
// anything else as it is stored (compared by its type, with no head).
class FirstKeys {
public:
    FirstKeys(const SortColumn& column, const std::vector<RowPtr>& rows) : text_(IsText(column.type)) {
        entries_.reserve(rows.size());
        if (!text_) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string_view value = rows[i]->Value(column.field);
                entries_.push_back({0, value.data(), std::uint32_t(value.size()), std::uint32_t(i)});
            }
            return;
        }
        // A large column's keys are made in two halves at once, on two cores: a first sort of
        // a catalogue is mostly this collating.
        const std::size_t half = rows.size() >= kRowsKeyedInHalves ? rows.size() / 2 : rows.size();
        const auto keyLater = [&] { return MakeKeys(column, rows, half, rows.size()); };
        std::future<Keys> later;
        try {
            later = std::async(half < rows.size() ? std::launch::async : std::launch::deferred, keyLater);
        } catch (const std::system_error&) {
            later = std::async(std::launch::deferred, keyLater); // no thread to be had: this one keys all
        }
        Keys keys = MakeKeys(column, rows, 0, half);
        Keys second = later.get();
        const std::size_t offset = keys.bytes.size();
        keys.bytes += second.bytes;
        for (const std::size_t end : second.ends)
            keys.ends.push_back(offset + end);
        keys_ = std::move(keys.bytes);
        const std::vector<std::size_t>& ends = keys.ends;
        // Pointers only once the keys have stopped moving.
        std::size_t start = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string_view key(keys_.data() + start, ends[i] - start);
            entries_.push_back({Head(key), key.data(), std::uint32_t(key.size()), std::uint32_t(i)});
            start = ends[i];
        }
    }

    std::vector<Entry>& Entries() noexcept { return entries_; }

    int Compare(FieldType type, const Entry& a, const Entry& b) const {
        if (!text_)
            return CompareStoredValues(type, a.First(), b.First());
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        const int c = a.First().compare(b.First());
        return (c > 0) - (c < 0);
    }

private:
    bool text_;
    std::string keys_;
    std::vector<Entry> entries_;
};

} // namespace

std::vector<std::uint32_t> SortOrder(const std::vector<SortColumn>& keys, const std::vector<RowPtr>& rows) {
    FirstKeys first(keys.front(), rows);
    std::vector<Entry>& entries = first.Entries();
    // The later keys' values side by side, so that breaking a tie seldom visits the rows.
    std::vector<std::vector<std::string_view>> others(keys.size() - 1);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        others[k - 1].reserve(rows.size());
        for (const RowPtr& row : rows)
            others[k - 1].push_back(row->Value(keys[k].field));
    }
    const auto before = [](const SortColumn& key, int c) { return key.descending ? c > 0 : c < 0; };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (const int c = first.Compare(keys.front().type, a, b); c != 0)
            return before(keys.front(), c);
        for (std::size_t k = 1; k < keys.size(); ++k) {
            const auto& values = others[k - 1];
            if (const int c = CompareStoredValues(keys[k].type, values[a.row], values[b.row]); c != 0)
                return before(keys[k], c);
        }
        return false;
    });
    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries)
        order.push_back(entry.row);
    return order;
}

} // namespace platform::data
