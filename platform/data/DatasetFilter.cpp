#include "data/DatasetFilter.h"

#include "text/CaseFold.h"

#include <algorithm>
#include <stdexcept>

namespace platform::data {

Filter::Filter(Kind kind, std::string field, std::string value, Case match, std::vector<Filter> parts)
    : kind_(kind), field_(std::move(field)), value_(std::move(value)), match_(match),
      parts_(std::move(parts)) {
    if (kind_ == Kind::Contains && match_ == Case::Ignore)
        needle_.emplace(value_);
}

Filter Filter::Equals(std::string field, std::string value, Case match) {
    return Filter(Kind::Equals, std::move(field), std::move(value), match, {});
}

Filter Filter::Contains(std::string field, std::string value, Case match) {
    return Filter(Kind::Contains, std::move(field), std::move(value), match, {});
}

Filter Filter::AnyOf(std::vector<Filter> parts) {
    return Filter(Kind::AnyOf, {}, {}, Case::Sensitive, std::move(parts));
}

Filter Filter::AllOf(std::vector<Filter> parts) {
    return Filter(Kind::AllOf, {}, {}, Case::Sensitive, std::move(parts));
}

void Filter::Bind(const Schema& schema) {
    if (kind_ == Kind::AnyOf || kind_ == Kind::AllOf) {
        for (Filter& part : parts_) part.Bind(schema);
        return;
    }
    auto index = schema.Find(field_);
    if (!index) throw std::runtime_error("Field '" + field_ + "' not found");
    fieldIndex_ = *index;
}

bool Filter::Matches(const Row& row) const {
    switch (kind_) {
    case Kind::Equals: {
        std::string_view value = row.Value(fieldIndex_);
        return match_ == Case::Ignore ? text::EqualsIgnoreCase(value, value_) : value == value_;
    }
    case Kind::Contains: {
        std::string_view value = row.Value(fieldIndex_);
        return needle_ ? needle_->FoundIn(value) : value.find(value_) != std::string_view::npos;
    }
    case Kind::AnyOf:
        return std::any_of(parts_.begin(), parts_.end(), [&](const Filter& f) { return f.Matches(row); });
    case Kind::AllOf:
        return std::all_of(parts_.begin(), parts_.end(), [&](const Filter& f) { return f.Matches(row); });
    }
    return false;
}

std::vector<char> Filter::Select(const std::vector<RowPtr>& rows, const FoldedColumns& folded) const {
    std::vector<char> marks(rows.size(), 0);
    MarkPassing(rows, folded, marks);
    return marks;
}

void Filter::MarkPassing(const std::vector<RowPtr>& rows, const FoldedColumns& folded,
                         std::vector<char>& marks) const {
    switch (kind_) {
    case Kind::Contains:
        if (needle_) {
            folded(fieldIndex_)->MarkHolding(*needle_, marks);
            return;
        }
        [[fallthrough]];
    case Kind::Equals:
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!marks[i] && Matches(*rows[i]))
                marks[i] = 1;
        return;
    case Kind::AnyOf:
        for (const Filter& part : parts_)
            part.MarkPassing(rows, folded, marks);
        return;
    case Kind::AllOf: {
        std::vector<char> passing(rows.size(), 1);
        for (const Filter& part : parts_) {
            const auto passes = part.Select(rows, folded);
            for (std::size_t i = 0; i < rows.size(); ++i)
                passing[i] &= passes[i];
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            marks[i] |= passing[i];
        return;
    }
    }
}

} // namespace platform::data
