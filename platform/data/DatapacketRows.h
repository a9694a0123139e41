#pragma once
// Turning the ROW elements of a datapacket into rows: the attribute-to-column matching and
// value checks both readers share, and a reader of the plain ROWDATA form this system writes
// that needs no XML document.

#include "data/Datapacket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

// Builds the rows of a RowBlock from their attributes. Attributes normally come in column
// order, so the column after the last one matched is tried first before the case-blind search.
class RowCollector {
public:
    RowCollector(const Schema& schema, RowBlock& block, Datapacket& packet);
    // `start`: where the row's element begins in the block's bytes, before every value.
    void BeginRow(const char* start);
    // `value` unescaped, lying in the block's bytes. Throws std::runtime_error for a value
    // its column cannot hold.
    void Attribute(std::string_view name, std::string_view value);
    // As Attribute for a value that may still hold references (`escaped`): those are replaced
    // in place, and RestoreReferences puts them back. Instead of throwing, false for what is
    // left to the general reader: a value its column cannot hold, or references in a value
    // that has to be checked.
    bool TryAttribute(std::string_view name, char* value, std::size_t size, bool escaped);
    void EndRow();
    // Gives every value TryAttribute changed its bytes as they were.
    void RestoreReferences() noexcept;

private:
    struct ReplacedValue {
        char* at;
        std::size_t size;
    };
    std::size_t ColumnOf(std::string_view name) noexcept; // the column count when none
    void NoteRowState(std::string_view name, std::string_view value);
    void Store(std::size_t field, std::string_view value);

    const Schema& schema_;
    RowBlock& block_;
    Datapacket& packet_;
    std::vector<std::string_view> values_;
    std::string replacedBytes_; // the values TryAttribute changed, one after the other
    std::vector<ReplacedValue> replaced_;
    const char* start_ = nullptr;
    std::size_t hint_ = 0;
    std::uint64_t key_ = 0;
};

// The plain ROWDATA form this system writes can be read without an XML document: `<ROWDATA>`
// followed by nothing but whitespace and self-closed ROW elements whose values are in double
// quotes and use only the predefined and ASCII character references, then
// `</ROWDATA></DATAPACKET>` and whitespace to the end. `rowData` is where `<ROWDATA>` begins.
//
// Reads the rows in one pass when they are in the plain form and every value is one its column
// can hold. Otherwise returns false with no row added and the bytes as they were, for the
// general reader to read the file (or to name what is wrong with it).
bool ReadPlainRows(RowBlock& block, std::size_t rowData, const Schema& schema, Datapacket& packet);

[[noreturn]] void DamagedDatapacket(const std::string& what);

} // namespace platform::data
