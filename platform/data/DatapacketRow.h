#pragma once
// The in-memory form of a datapacket: its column declarations and its rows. A row is immutable
// once built (an edit builds a new row with the same key), so a row can be read on any thread
// that holds a pointer to it without a lock.

#include "data/DatasetTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::data {

struct Schema {
    std::vector<FieldDef> fields;
    std::optional<std::size_t> autoIncrementField;

    explicit Schema(std::vector<FieldDef> definitions);
    // The column called `name` ignoring case; an exact spelling wins over a folded one.
    std::optional<std::size_t> Find(std::string_view name) const noexcept;
};

class Row;
using RowPtr = std::shared_ptr<const Row>;

// A row's values as text; a null is an absent value. The row only points at its text: the
// storage belongs to the row itself (Make) or to the block of rows it was read with.
class Row {
public:
    // A row of its own, for values in column order (nullopt is a null).
    static RowPtr Make(std::uint64_t key, const std::vector<std::optional<std::string>>& values);

    std::uint64_t Key() const noexcept { return key_; }
    std::size_t FieldCount() const noexcept { return count_; }
    bool IsNull(std::size_t field) const noexcept { return (ends_[field] & kNullBit) != 0; }
    std::string_view Value(std::size_t field) const noexcept {
        std::uint32_t start = field == 0 ? 0 : ends_[field - 1] & ~kNullBit;
        return {text_ + start, (ends_[field] & ~kNullBit) - start};
    }
    std::size_t TextSize() const noexcept { return count_ == 0 ? 0 : ends_[count_ - 1] & ~kNullBit; }
    std::vector<std::optional<std::string>> Values() const;

private:
    friend class RowBlock;
    static constexpr std::uint32_t kNullBit = 0x80000000u;
    Row(std::uint64_t key, const char* text, const std::uint32_t* ends, std::uint32_t count) noexcept
        : key_(key), text_(text), ends_(ends), count_(count) {}

    std::uint64_t key_;
    const char* text_;
    const std::uint32_t* ends_; // per column: where its value ends in text_, with kNullBit for a null
    std::uint32_t count_;
};

// Many rows in three allocations, as a file is read: one text for all values, one table of
// value ends and the rows themselves. Rows taken from a block keep the whole block alive.
class RowBlock {
public:
    RowBlock(std::size_t fieldCount, std::size_t rowCapacity, std::size_t textCapacity);
    // Appends a row whose values come in column order; a null value is nullptr data.
    void Add(std::uint64_t key, const std::string_view* values);
    // Pointers to the rows, sharing ownership of the block.
    static std::vector<RowPtr> Share(const std::shared_ptr<RowBlock>& block);

private:
    std::size_t fieldCount_;
    std::string text_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::size_t> starts_; // where each row's text begins
    std::vector<Row> rows_;
};

// PARAMS attributes in stored order (AUTOINCVALUE among them when the table has one).
using ParamList = std::vector<std::pair<std::string, std::string>>;

} // namespace platform::data
