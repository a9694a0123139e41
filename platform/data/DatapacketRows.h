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
    void EndRow();

private:
    const Schema& schema_;
    RowBlock& block_;
    Datapacket& packet_;
    std::vector<std::string_view> values_;
    const char* start_ = nullptr;
    std::size_t hint_ = 0;
    std::uint64_t key_ = 0;
};

// The plain ROWDATA form this system writes can be read without an XML document: `<ROWDATA>`
// followed by nothing but whitespace and self-closed ROW elements whose values are in double
// quotes and use only the predefined and ASCII character references, then
// `</ROWDATA></DATAPACKET>` and whitespace to the end. `rowData` is where `<ROWDATA>` begins.

// The number of ROW elements when the rows are in the plain form, else nullopt (the file is
// then read as general XML). Changes nothing.
std::optional<std::size_t> CountPlainRows(RowBlock& block, std::size_t rowData);
// Unescapes the values in place and collects the rows; only after CountPlainRows.
void ReadPlainRows(RowBlock& block, std::size_t rowData, std::size_t rowCount, const Schema& schema,
                   Datapacket& packet);

[[noreturn]] void DamagedDatapacket(const std::string& what);

} // namespace platform::data
