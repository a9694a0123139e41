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

// Where one value lies in its row's text; a null has kNullBit in its size.
struct ValueSpan {
    std::uint32_t start;
    std::uint32_t size;
};

// A row's values as text; a null is an absent value. The row only points at its text: the
// storage belongs to the row itself (Make) or to the block of rows it was read with.
class Row {
public:
    // A row of its own, for values in column order (nullopt is a null).
    static RowPtr Make(std::uint64_t key, const std::vector<std::optional<std::string>>& values);

    std::uint64_t Key() const noexcept { return key_; }
    std::size_t FieldCount() const noexcept { return count_; }
    bool IsNull(std::size_t field) const noexcept { return (spans_[field].size & kNullBit) != 0; }
    std::string_view Value(std::size_t field) const noexcept {
        return {text_ + spans_[field].start, spans_[field].size & ~kNullBit};
    }
    std::size_t TextSize() const noexcept; // all values together
    std::vector<std::optional<std::string>> Values() const;

private:
    friend class RowBlock;
    static constexpr std::uint32_t kNullBit = 0x80000000u;
    Row(std::uint64_t key, const char* text, const ValueSpan* spans, std::uint32_t count) noexcept
        : key_(key), text_(text), spans_(spans), count_(count) {}

    std::uint64_t key_;
    const char* text_;
    const ValueSpan* spans_; // per column
    std::uint32_t count_;
};

// The rows of one file: they point straight into the file's own bytes, which the XML parser
// has unescaped and NUL-terminated in place, so loading copies no value.
class RowBlock {
public:
    explicit RowBlock(std::string bytes) : bytes_(std::move(bytes)) {}
    // The bytes, to be parsed in place before rows are added.
    char* Bytes() noexcept { return bytes_.data(); }
    std::size_t ByteCount() const noexcept { return bytes_.size(); }
    // The number of columns, and room for `rowCount` rows; before the first Add, and again
    // at any time before Finish when the first guess of the count was short.
    void Reserve(std::size_t fieldCount, std::size_t rowCount);
    // Appends a row whose values come in column order and lie in Bytes() after `start` (where
    // the row's element begins); a null value is nullptr data.
    void Add(std::uint64_t key, const char* start, const std::string_view* values);
    std::size_t RowCount() const noexcept { return rows_.size(); }
    // Forgets every row added; the bytes stay as they are.
    void Discard() noexcept;
    // Pointers to the rows that own nothing, so that copying a list of them changes no
    // reference count: whoever holds them must hold the block too. Once, after the last Add.
    std::vector<RowPtr> Finish();

private:
    std::size_t fieldCount_ = 0;
    std::string bytes_;
    std::vector<ValueSpan> spans_;
    std::vector<Row> rows_;
};

// PARAMS attributes in stored order (AUTOINCVALUE among them when the table has one).
using ParamList = std::vector<std::pair<std::string, std::string>>;

} // namespace platform::data
