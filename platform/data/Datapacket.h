#pragma once
// Reading and writing the datapacket XML form of a table: one line holding the declaration, two
// blanks and the DATAPACKET element, with the declarations, PARAMS and one ROW per row.

#include "data/DatapacketRow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::data {

struct Datapacket {
    std::shared_ptr<const Schema> schema;
    ParamList params;
    std::shared_ptr<const RowBlock> block;      // owns the rows read from a file
    std::vector<RowPtr> rows;                   // keys 1, 2, 3, ... in stored order
    std::unordered_set<std::uint64_t> inserted; // rows that carried the inserted RowState
    std::int32_t highestAutoIncrement = 0;      // of the rows' auto-increment column
};

// Parses the bytes of a file (UTF-8, else read as Windows-1252). Throws std::runtime_error
// naming what is damaged.
Datapacket ParseDatapacket(std::string bytes);

// The declared columns of a file and its first row's values as written (references resolved),
// no value checked against its column's type: for a reader that judges each value by itself,
// so that one bad number does not cost every other value. A null is an absent value.
struct FirstRowText {
    std::shared_ptr<const Schema> schema;
    bool hasRow = false;
    std::vector<std::optional<std::string>> values; // by column, when hasRow
};

// Throws std::runtime_error naming what is damaged when the bytes are no well-formed datapacket.
FirstRowText ReadFirstRowText(std::string bytes);

// What a file is written from. Rows whose keys are in `inserted` (when given) carry
// RowState="4"; `declareUtf8` names the encoding in the XML declaration.
struct PacketContent {
    const Schema& schema;
    const ParamList& params;
    const std::vector<RowPtr>& rows;
    const std::unordered_set<std::uint64_t>* inserted = nullptr;
    bool declareUtf8 = false;
};

// Receives the bytes of a file in order, a piece at a time.
using ByteSink = std::function<void(std::string_view)>;

// Writes the file's bytes to `sink` in pieces of about `pieceBytes` (a row longer than that
// comes whole), so that the bytes of a large table never stand whole in memory.
void WriteDatapacket(const PacketContent& content, const ByteSink& sink, std::size_t pieceBytes = 256 * 1024);
// The file's bytes.
std::string WriteDatapacket(const PacketContent& content);

// Attribute text with & < > " and every control character written as references.
void AppendEscaped(std::string& out, std::string_view value);

// Whether `value` comes back from a written file as it is: valid UTF-8 without the characters
// that XML 1.0 cannot carry (control characters other than tab, line feed and carriage return;
// U+FFFE and U+FFFF), which the writer replaces with U+FFFD.
bool IsStorableText(std::string_view value) noexcept;

} // namespace platform::data
