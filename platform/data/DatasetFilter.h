#pragma once
// Structured row filters: a field equals or contains a value, and any-of / all-of combinations.
// Values are plain text, never parsed, so a quote in a search is just a character. A null
// field reads as the empty text.
//
//   ds.SetFilter(Filter::Equals("Genre", genre, Case::Ignore));
//   ds.SetFilter(Filter::AnyOf({Filter::Contains("Artist", q, Case::Ignore),
//                               Filter::Contains("Song", q, Case::Ignore)}));

#include "data/DatapacketRow.h"
#include "text/FoldedNeedle.h"
#include "text/FoldedTexts.h"

#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <vector>

namespace platform::data {

enum class Case { Sensitive, Ignore };

class Filter {
public:
    static Filter Equals(std::string field, std::string value, Case match = Case::Sensitive);
    static Filter Contains(std::string field, std::string value, Case match = Case::Sensitive);
    static Filter AnyOf(std::vector<Filter> parts);
    static Filter AllOf(std::vector<Filter> parts);

    // Resolves the field names against `schema`; throws std::runtime_error for a missing one.
    void Bind(const Schema& schema);
    // After Bind: does `row` pass?
    bool Matches(const Row& row) const;

    // The folded texts of a column of the rows being filtered.
    using FoldedColumns = std::function<std::shared_ptr<const text::FoldedTexts>(std::size_t field)>;
    // After Bind: a mark per row of `rows`, 1 where the row passes. A contains-ignoring-case
    // scans `folded`'s copy of its column instead of visiting every row.
    std::vector<char> Select(const std::vector<RowPtr>& rows, const FoldedColumns& folded) const;

private:
    enum class Kind { Equals, Contains, AnyOf, AllOf };
    // Sets the mark of each row that passes; the other marks stay as they are.
    void MarkPassing(const std::vector<RowPtr>& rows, const FoldedColumns& folded, std::vector<char>& marks) const;
    Filter(Kind kind, std::string field, std::string value, Case match, std::vector<Filter> parts);

    Kind kind_;
    std::string field_;
    std::string value_;
    Case match_;
    std::vector<Filter> parts_;
    std::size_t fieldIndex_ = 0;
    // A Contains ignoring case folds its value once, not once per row.
    std::optional<text::FoldedNeedle> needle_;
};

} // namespace platform::data
