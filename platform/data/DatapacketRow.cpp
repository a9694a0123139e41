/*
 * Stores each row as text plus one span per column, holding an offset and a size, with a flag bit
 * marking nulls. Row::Make builds a row that owns its own copy of the values. RowBlock instead
 * records spans into the parsed file's bytes, one row per Add. Only Finish points each row at its
 * spans; after that the rows borrow from the block and must not outlive it.
 */
#include "data/DatapacketRow.h"

#include "text/CaseFold.h"

#include <stdexcept>

namespace platform::data {

Schema::Schema(std::vector<FieldDef> definitions) : fields(std::move(definitions)) {
    // The first auto-increment column wins; any later one is not recorded.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].autoIncrement && !autoIncrementField) autoIncrementField = i;
}

std::optional<std::size_t> Schema::Find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return i;
    // An exact match is preferred, so case folding decides only when no name matches exactly.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (text::EqualsIgnoreCase(fields[i].name, name)) return i;
    return std::nullopt;
}

namespace {
// The storage of a row made on its own.
struct OwnedRow {
    std::string text;
    std::vector<ValueSpan> spans;
    std::optional<Row> row;
};

// Sizes share their 32-bit field with the null flag, so a row's text is held to this many bytes.
constexpr std::size_t kMaxRowText = 0x7FFFFFFF;
} // namespace

RowPtr Row::Make(std::uint64_t key, const std::vector<std::optional<std::string>>& values) {
    auto owned = std::make_shared<OwnedRow>();
    std::size_t total = 0;
    for (const auto& value : values) total += value ? value->size() : 0;
    if (total > kMaxRowText) throw std::length_error("Row too long");
    owned->text.reserve(total);
    owned->spans.reserve(values.size());
    for (const auto& value : values) {
        auto start = std::uint32_t(owned->text.size());
        if (value) owned->text += *value;
        // A null gets size 0 with the flag and an empty string gets size 0 without it, which keeps
        // the two apart.
        owned->spans.push_back({start, std::uint32_t(owned->text.size() - start) | (value ? 0 : kNullBit)});
    }
    owned->row.emplace(Row(key, owned->text.data(), owned->spans.data(), std::uint32_t(values.size())));
    // The aliasing shared_ptr points at the Row but keeps the whole OwnedRow, text and spans
    // included, alive.
    return RowPtr(owned, &*owned->row);
}

std::size_t Row::TextSize() const noexcept {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count_; ++i) total += spans_[i].size & ~kNullBit;
    return total;
}

std::vector<std::optional<std::string>> Row::Values() const {
    std::vector<std::optional<std::string>> values(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!IsNull(i)) values[i] = std::string(Value(i));
    return values;
}

void RowBlock::Reserve(std::size_t fieldCount, std::size_t rowCount) {
    fieldCount_ = fieldCount;
    spans_.reserve(rowCount * fieldCount_);
    rows_.reserve(rowCount);
}

void RowBlock::Add(std::uint64_t key, const char* start, const std::string_view* values) {
    // Spans count from the row's own start, so that no file is too large for them.
    for (std::size_t i = 0; i < fieldCount_; ++i) {
        const std::string_view value = values[i];
        // An empty value may lie anywhere; it needs no place in the text.
        std::size_t offset = value.empty() ? 0 : std::size_t(value.data() - start);
        if (offset + value.size() > kMaxRowText) throw std::length_error("Row too long");
        // A null arrives as a view with no data pointer and is flagged, with offset 0.
        spans_.push_back({std::uint32_t(offset), std::uint32_t(value.size()) | (value.data() ? 0 : Row::kNullBit)});
    }
    // No span pointer is set yet, because spans_ may still reallocate as later rows are added.
    rows_.push_back(Row(key, start, nullptr, std::uint32_t(fieldCount_)));
}

void RowBlock::Discard() noexcept {
    spans_.clear();
    rows_.clear();
}

std::vector<RowPtr> RowBlock::Finish() {
    // The spans have stopped growing: point the rows at them now.
    std::vector<RowPtr> rows;
    rows.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.spans_ = spans_.data() + i * fieldCount_;
        // With an empty owner these pointers keep nothing alive; they stay valid only while the
        // block does, which is why a Datapacket holds its block beside its rows.
        rows.push_back(RowPtr(RowPtr(), &row));
    }
    return rows;
}

} // namespace platform::data
