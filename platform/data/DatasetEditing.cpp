// Dataset: the Field accessors and the changes of rows (append, edit, post, delete).
#include "data/Dataset.h"

#include "data/DataValue.h"
#include "data/DatasetStore.h"
#include "text/Encoding.h"

#include <stdexcept>

namespace platform::data {
namespace {

// Marked noreturn, so in SetString each failed case ends at this call instead of falling into the
// next case.
[[noreturn]] void NotConvertible(std::string_view value, std::string_view kind, const FieldDef& field) {
    throw std::runtime_error("'" + std::string(value) + "' is not a valid " + std::string(kind) +
                             " value for field '" + field.name + "'");
}

} // namespace

// --- Field ----------------------------------------------------------------------------------

const FieldDef& Field::Def() const noexcept { return dataset_->store_->schema().fields[index_]; }

// Goes through CurrentValue, so while editing or inserting a field reads the edit buffer instead
// of the current row.
std::optional<std::string_view> Field::Stored() const { return dataset_->CurrentValue(index_); }

void Field::Store(std::optional<std::string> value) { dataset_->SetValue(index_, std::move(value)); }

bool Field::IsNull() const { return !Stored().has_value(); }

std::string Field::AsString() const {
    auto stored = Stored();
    // Null reads as an empty string.
    return stored ? DisplayValue(Def().type, *stored) : std::string();
}

std::int32_t Field::AsInteger() const {
    auto stored = Stored();
    // Null and "" both read 0; any other text must parse as a whole number or it throws.
    if (!stored || stored->empty()) return 0;
    auto value = ParseInteger(*stored);
    if (!value) NotConvertible(*stored, "integer", Def());
    return *value;
}

bool Field::AsBoolean() const {
    auto stored = Stored();
    if (!stored || stored->empty()) return false;
    auto value = ParseBoolean(*stored);
    if (!value) NotConvertible(*stored, "boolean", Def());
    return *value;
}

DateTimeValue Field::AsDateTime() const {
    auto stored = Stored();
    if (!stored || stored->empty()) return {};
    auto value = ParseDateTime(*stored);
    if (!value) NotConvertible(*stored, "date and time", Def());
    return *value;
}

void Field::SetString(std::string_view value) {
    const FieldDef& def = Def();
    switch (def.type) {
    case FieldType::String:
        // With a width set, Utf8Prefix cuts the text to that many characters; without one, the
        // full text is stored.
        Store(std::string(def.width ? text::Utf8Prefix(value, std::size_t(*def.width)) : value));
        return;
    case FieldType::Memo:
        Store(std::string(value));
        return;
    case FieldType::Integer:
        // The parsed number is stored as std::to_string writes it, not as the caller typed it.
        if (auto number = ParseInteger(value)) return Store(std::to_string(*number));
        NotConvertible(value, "integer", def);
    case FieldType::Boolean:
        if (auto flag = ParseBoolean(value)) return Store(std::string(FormatBoolean(*flag)));
        NotConvertible(value, "boolean", def);
    case FieldType::DateTime:
        if (auto time = ParseDateTime(value)) return Store(FormatDateTime(*time));
        NotConvertible(value, "date and time", def);
    }
}

void Field::SetInteger(std::int32_t value) {
    // Boolean and date-time columns refuse integers. Other columns go through SetString, so string
    // columns get decimal text cut to their width.
    if (Def().type == FieldType::Boolean || Def().type == FieldType::DateTime)
        NotConvertible(std::to_string(value), Def().type == FieldType::Boolean ? "boolean" : "date and time", Def());
    SetString(std::to_string(value));
}

void Field::SetBoolean(bool value) {
    // A boolean column stores its own form. String and memo columns get "True"/"False"; integer
    // and date-time columns throw.
    if (Def().type == FieldType::Boolean) return Store(std::string(FormatBoolean(value)));
    if (Def().type == FieldType::Integer || Def().type == FieldType::DateTime)
        NotConvertible(value ? "True" : "False", Def().type == FieldType::Integer ? "integer" : "date and time", Def());
    SetString(value ? "True" : "False");
}

void Field::SetDateTime(DateTimeValue value) {
    if (Def().type == FieldType::DateTime) return Store(FormatDateTime(value));
    // Only string and memo columns take the displayed date text; integer and boolean columns
    // throw.
    if (Def().type != FieldType::String && Def().type != FieldType::Memo)
        NotConvertible(DisplayDateTime(value), Def().type == FieldType::Integer ? "integer" : "boolean", Def());
    SetString(DisplayDateTime(value));
}

void Field::Clear() { Store(std::nullopt); }

// --- RowRef ---------------------------------------------------------------------------------

std::string_view RowRef::StoredValue(std::size_t field) const noexcept { return row_->Value(field); }

bool RowRef::IsNull(std::size_t field) const noexcept { return row_->IsNull(field); }

std::string RowRef::AsString(std::size_t field) const {
    return DisplayValue(schema_->fields.at(field).type, row_->Value(field));
}

std::string_view RowRef::Text(std::size_t field, std::string& converted) const {
    return DisplayText(schema_->fields.at(field).type, row_->Value(field), converted);
}

std::string_view RowRange::Text(std::size_t row, std::size_t field, std::string& converted) const {
    return DisplayText(schema_->fields.at(field).type, rows_.at(row)->Value(field), converted);
}

std::uint64_t RowRange::Bookmark(std::size_t row) const { return rows_.at(row)->Key(); }

// --- changes --------------------------------------------------------------------------------

std::optional<std::string_view> Dataset::CurrentValue(std::size_t field) {
    // The edit buffer is the current row while a change is pending. Otherwise the view is synced,
    // and an empty view reads as null.
    if (state_ == State::Edit || state_ == State::Insert) {
        const auto& value = buffer_[field];
        return value ? std::optional<std::string_view>(*value) : std::nullopt;
    }
    Sync();
    if (ViewSize() == 0) return std::nullopt;
    const Row* row = ViewRow(position_);
    if (row->IsNull(field)) return std::nullopt;
    return row->Value(field);
}

void Dataset::SetValue(std::size_t field, std::optional<std::string> value) {
    // The field index is not checked here; it comes from a Field, which FieldAt and FieldByName
    // only build for existing columns.
    if (state_ != State::Edit && state_ != State::Insert)
        throw std::runtime_error("Dataset not in edit or insert mode");
    const FieldDef& def = store_->schema().fields[field];
    if (def.readOnly) throw std::runtime_error("Field '" + def.name + "' cannot be modified");
    buffer_[field] = std::move(value);
}

void Dataset::CheckBrowseMode() {
    // Called before moves, saves and new changes, so a pending change is posted, not lost.
    if (state_ == State::Edit || state_ == State::Insert) Post();
}

void Dataset::StartInsert(std::optional<std::uint64_t> beforeKey) {
    // Every column starts null; the key to insert before is kept for Post.
    buffer_.assign(store_->schema().fields.size(), std::nullopt);
    insertBefore_ = beforeKey;
    state_ = State::Insert;
}

void Dataset::Append() {
    RequireActive();
    CheckBrowseMode();
    StartInsert(std::nullopt);
}

void Dataset::Insert() {
    RequireActive();
    CheckBrowseMode();
    Sync();
    // The new row goes before the current row; on an empty view it is appended.
    StartInsert(ViewSize() > 0 ? std::optional(ViewRow(position_)->Key()) : std::nullopt);
}

void Dataset::Edit() {
    RequireActive();
    // Does nothing while already editing or inserting, so the buffer keeps its unposted values.
    if (state_ != State::Browse) return;
    Sync();
    if (ViewSize() == 0) return Append();
    const Row* row = ViewRow(position_);
    // The buffer takes a copy of the row's values, and editKey_ remembers which row Replace will
    // target.
    buffer_ = row->Values();
    editKey_ = row->Key();
    state_ = State::Edit;
}

void Dataset::Post() {
    RequireActive();
    if (state_ == State::Browse) return;
    State was = state_;
    state_ = State::Browse;
    // The values are moved out and the buffer cleared, so the dataset is in Browse with no stale
    // buffer before the store is changed.
    auto values = std::move(buffer_);
    buffer_.clear();
    // The view catches up at the next access and finds the posted row by its key there.
    currentKey_ = was == State::Insert ? store_->Add(std::move(values), insertBefore_) : editKey_;
    // Only the Edit branch gets here, where `values` has not been moved into Add.
    if (was == State::Edit) store_->Replace(editKey_, values);
    bof_ = eof_ = false;
}

void Dataset::Cancel() {
    // The buffer is cleared in any state; the store is never touched.
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    buffer_.clear();
}

void Dataset::Delete() {
    RequireActive();
    // Deleting while inserting only drops the unposted row.
    if (state_ == State::Insert) return Cancel();
    Cancel();
    Sync();
    if (ViewSize() == 0) throw std::runtime_error("Cannot perform this operation on an empty dataset");
    // The view is not changed here. The next Sync rebuilds it, and Rebuild moves the cursor to the
    // row that followed.
    store_->Remove(ViewRow(position_)->Key());
    bof_ = eof_ = false;
}

void Dataset::EmptyDataSet() {
    RequireActive();
    Cancel();
    store_->Clear();
    // Synced right away, so the view is empty and Bof and Eof both read true.
    Sync();
}

} // namespace platform::data
