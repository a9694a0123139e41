#include "data/DatapacketRow.h"

#include "text/CaseFold.h"

#include <stdexcept>

namespace platform::data {

Schema::Schema(std::vector<FieldDef> definitions) : fields(std::move(definitions)) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].autoIncrement && !autoIncrementField) autoIncrementField = i;
}

std::optional<std::size_t> Schema::Find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return i;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (text::EqualsIgnoreCase(fields[i].name, name)) return i;
    return std::nullopt;
}

namespace {
// The storage of a row made on its own.
struct OwnedRow {
    std::string text;
    std::vector<std::uint32_t> ends;
    std::optional<Row> row;
};

constexpr std::size_t kMaxRowText = 0x7FFFFFFF;
} // namespace

RowPtr Row::Make(std::uint64_t key, const std::vector<std::optional<std::string>>& values) {
    auto owned = std::make_shared<OwnedRow>();
    std::size_t total = 0;
    for (const auto& value : values) total += value ? value->size() : 0;
    if (total > kMaxRowText) throw std::length_error("Row too long");
    owned->text.reserve(total);
    for (const auto& value : values) {
        if (value) owned->text += *value;
        owned->ends.push_back(std::uint32_t(owned->text.size()) | (value ? 0 : kNullBit));
    }
    owned->row.emplace(Row(key, owned->text.data(), owned->ends.data(), std::uint32_t(values.size())));
    return RowPtr(owned, &*owned->row);
}

std::vector<std::optional<std::string>> Row::Values() const {
    std::vector<std::optional<std::string>> values(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!IsNull(i)) values[i] = std::string(Value(i));
    return values;
}

RowBlock::RowBlock(std::size_t fieldCount, std::size_t rowCapacity, std::size_t textCapacity)
    : fieldCount_(fieldCount) {
    text_.reserve(textCapacity);
    ends_.reserve(rowCapacity * fieldCount);
    starts_.reserve(rowCapacity);
    rows_.reserve(rowCapacity);
}

void RowBlock::Add(std::uint64_t key, const std::string_view* values) {
    std::size_t start = text_.size();
    starts_.push_back(start);
    for (std::size_t i = 0; i < fieldCount_; ++i) {
        if (values[i].data()) text_.append(values[i]);
        if (text_.size() - start > kMaxRowText) throw std::length_error("Row too long");
        ends_.push_back(std::uint32_t(text_.size() - start) | (values[i].data() ? 0 : Row::kNullBit));
    }
    rows_.push_back(Row(key, nullptr, nullptr, std::uint32_t(fieldCount_)));
}

std::vector<RowPtr> RowBlock::Share(const std::shared_ptr<RowBlock>& block) {
    // The text and the ends have stopped growing: point the rows at them now.
    std::vector<RowPtr> rows;
    rows.reserve(block->rows_.size());
    for (std::size_t i = 0; i < block->rows_.size(); ++i) {
        Row& row = block->rows_[i];
        row.text_ = block->text_.data() + block->starts_[i];
        row.ends_ = block->ends_.data() + i * block->fieldCount_;
        rows.push_back(RowPtr(block, &row));
    }
    return rows;
}

} // namespace platform::data
