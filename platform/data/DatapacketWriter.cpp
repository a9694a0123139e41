#include "data/Datapacket.h"
#include "data/DatapacketText.h"
#include "data/ParallelBatches.h"
#include "text/Encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace platform::data {
namespace {

constexpr std::array<bool, 256> MakeSpecialTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['&'] = table['<'] = table['>'] = table['"'] = table[0x7F] = true;
    return table;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecialTable();

// The most bytes one value byte can become ("&quot;", "&#127;").
constexpr std::size_t kMaxEscapedByte = 6;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::uint64_t kHighBits = packet_text::kOnes * 0x80;

char* Put(char* out, std::string_view text) noexcept {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutEscapedByte(char* out, unsigned char c) noexcept {
    if (!kSpecial[c]) {
        *out++ = char(c);
        return out;
    }
    switch (c) {
    case '&': return Put(out, "&amp;");
    case '<': return Put(out, "&lt;");
    case '>': return Put(out, "&gt;");
    case '"': return Put(out, "&quot;");
    case '\t':
    case '\n':
    case '\r':
    case 0x7F:
        *out++ = '&';
        *out++ = '#';
        if (c >= 100) *out++ = char('0' + c / 100);
        if (c >= 10) *out++ = char('0' + c / 10 % 10);
        *out++ = char('0' + c % 10);
        *out++ = ';';
        return out;
    default: // other controls cannot stand in XML 1.0 text, even as references
        return Put(out, kReplacement);
    }
}

// A character below U+10000 as UTF-8.
char* PutUtf8(char* out, char32_t cp) noexcept {
    if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
    } else {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (cp & 0x3F));
    return out;
}

// Where a write has got to in its output and its input. Passed by value: pointers held in
// references would have to be reloaded after every byte written through `out`.
struct Cursor {
    char* out;
    const char* in;
};

// Writes the character that starts at `at.in` (a byte above 0x7F). Characters XML 1.0 cannot
// carry (surrogates, U+FFFE, U+FFFF) become U+FFFD; a byte that is not UTF-8 is written as the
// character the reader would take it for (Windows-1252).
Cursor PutNonAscii(Cursor at, const char* end) noexcept {
    const char* in = at.in;
    const auto byte = [in](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const std::size_t available = std::size_t(end - in);
    if (available >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF && (byte(2) & 0xC0) == 0x80)
        return {Put(at.out, kReplacement), in + 3};
    const std::size_t length = text::Utf8SequenceLength(std::string_view(in, available));
    if (length == 0)
        return {PutUtf8(at.out, text::Cp1252CodePoint(byte(0))), in + 1};
    if (length == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE)
        return {Put(at.out, kReplacement), in + 3};
    return {Put(at.out, std::string_view(in, length)), in + length};
}

inline Cursor PutCharacter(Cursor at, const char* end) noexcept {
    const auto c = static_cast<unsigned char>(*at.in);
    if (c < 0x80)
        return {PutEscapedByte(at.out, c), at.in + 1};
    return PutNonAscii(at, end);
}

} // namespace

bool IsStorableText(std::string_view value) noexcept {
    for (std::size_t at = 0; at < value.size();) {
        const auto c = static_cast<unsigned char>(value[at]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++at;
            continue;
        }
        const std::size_t length = text::Utf8SequenceLength(value.substr(at));
        if (length == 0 || (length == 3 && c == 0xEF && static_cast<unsigned char>(value[at + 1]) == 0xBF &&
                            static_cast<unsigned char>(value[at + 2]) >= 0xBE))
            return false;
        at += length;
    }
    return true;
}

namespace {

// The bytes of eight that cannot be copied as they stand (references and characters above
// U+007F), each marked by its top bit; the first mark in memory order is always a true one.
constexpr std::uint64_t FlaggedBytes(std::uint64_t word) noexcept {
    return packet_text::SpecialBytes(word) | (word & kHighBits);
}

// The place in memory order of the first marked byte of eight.
constexpr std::size_t FirstFlagged(std::uint64_t flagged) noexcept {
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    return std::size_t(std::endian::native == std::endian::little ? std::countr_zero(flagged)
                                                                   : std::countl_zero(flagged)) / 8;
}

// Writes `value` escaped at `out`, which has room for kMaxEscapedByte bytes per value byte.
// Values are mostly plain text, so eight bytes at a time are checked and copied whole; where
// eight hold a byte to write otherwise, the plain bytes before it are kept from that copy.
char* PutEscaped(char* out, std::string_view value) noexcept {
    const char* in = value.data();
    const char* end = in + value.size();
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        std::memcpy(out, &word, 8); // room for 48; what follows the plain ones is written over
        const std::uint64_t flagged = FlaggedBytes(word);
        if (flagged == 0) {
            out += 8;
            in += 8;
            continue;
        }
        const std::size_t plain = FirstFlagged(flagged);
        const Cursor at = PutCharacter({out + plain, in + plain}, end);
        out = at.out;
        in = at.in;
    }
    if (in == end) return out;
    if (value.size() >= 8) {
        // When the last eight bytes are plain, those of them already written stand as they are at
        // the end of what is written, so the eight can go over them whole.
        const char* last = end - 8;
        std::uint64_t word;
        std::memcpy(&word, last, 8);
        if (FlaggedBytes(word) == 0) {
            std::memcpy(out - (in - last), &word, 8);
            return out + (end - in);
        }
    }
    Cursor at{out, in};
    while (at.in < end)
        at = PutCharacter(at, end);
    return at.out;
}

// The file's bytes, written through a cursor into room made ahead (appending piece by piece
// costs more than the copying itself on large tables) and handed to the sink a piece at a
// time, so that a large table never stands whole in memory.
class OutputBuffer {
public:
    OutputBuffer(std::size_t pieceBytes, const ByteSink& sink) : text_(pieceBytes, '\0'), sink_(sink) {}
    // A cursor with at least `room` bytes free after it; hand it back through Commit.
    char* Room(std::size_t room) {
        if (text_.size() - used_ < room) {
            Flush();
            if (text_.size() < room) text_.resize(room);
        }
        return text_.data() + used_;
    }
    void Commit(const char* end) noexcept { used_ = std::size_t(end - text_.data()); }
    void Append(std::string_view text) { Commit(Put(Room(text.size()), text)); }
    // Hands `text`, made elsewhere, to the sink after what stands in the buffer.
    void Pass(std::string_view text) {
        Flush();
        if (!text.empty()) sink_(text);
    }
    void Flush() {
        if (used_ > 0) sink_(std::string_view(text_.data(), used_));
        used_ = 0;
    }

private:
    std::string text_;
    std::size_t used_ = 0;
    const ByteSink& sink_;
};

std::string_view FieldTypeName(FieldType type) noexcept {
    switch (type) {
    case FieldType::Integer: return "i4";
    case FieldType::String: return "string";
    case FieldType::Boolean: return "boolean";
    case FieldType::DateTime: return "dateTime";
    case FieldType::Memo: return "bin.hex";
    }
    return "string";
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

void AppendFieldDeclaration(std::string& out, const FieldDef& field) {
    out += "<FIELD";
    AppendAttribute(out, "attrname", field.name);
    AppendAttribute(out, "fieldtype", FieldTypeName(field.type));
    if (field.readOnly) out += " readonly=\"true\"";
    if (field.autoIncrement) out += " SUBTYPE=\"Autoinc\"";
    else if (field.type == FieldType::Memo) out += " SUBTYPE=\"Text\"";
    if (field.width) AppendAttribute(out, "WIDTH", std::to_string(*field.width));
    out += "/>";
}

std::string Header(const Schema& schema, const ParamList& params, bool declareUtf8) {
    std::string out = declareUtf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                  : "<?xml version=\"1.0\" standalone=\"yes\"?>";
    out += "  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& field : schema.fields) AppendFieldDeclaration(out, field);
    out += "</FIELDS><PARAMS";
    for (const auto& [name, value] : params) AppendAttribute(out, name, value);
    out += "/></METADATA><ROWDATA>";
    return out;
}

constexpr std::string_view kRowStart = "<ROW";
constexpr std::string_view kInserted = " RowState=\"4\"";
constexpr std::string_view kRowEnd = "/>";
constexpr std::string_view kFooter = "</ROWDATA></DATAPACKET>";

// Each column's ` Name="`, made once per save.
std::vector<std::string> AttributePrefixes(const Schema& schema) {
    std::vector<std::string> prefixes;
    for (const FieldDef& field : schema.fields) {
        std::string prefix = " ";
        AppendEscaped(prefix, field.name);
        prefixes.push_back(prefix + "=\"");
    }
    return prefixes;
}

// Writes the ROW elements of one save.
class RowWriter {
public:
    explicit RowWriter(const PacketContent& content)
        : content_(content), prefixes_(AttributePrefixes(content.schema)) {
        markup_ = kRowStart.size() + kInserted.size() + kRowEnd.size();
        for (const std::string& prefix : prefixes_) markup_ += prefix.size() + 1;
    }

    // About how many bytes the element of `row` takes.
    std::size_t SizeOf(const Row& row) const noexcept { return markup_ + row.TextSize(); }

    // Writes the rows [first, last) to `out`, a buffer with Room and Commit.
    template <typename Buffer> void Write(std::size_t first, std::size_t last, Buffer& out) const {
        for (std::size_t at = first; at < last; ++at) {
            const Row& row = *content_.rows[at];
            out.Commit(PutRow(out.Room(markup_ + row.TextSize() * kMaxEscapedByte), row));
        }
    }

private:
    char* PutRow(char* cursor, const Row& row) const noexcept {
        cursor = Put(cursor, kRowStart);
        if (content_.inserted && content_.inserted->count(row.Key()))
            cursor = Put(cursor, kInserted);
        for (std::size_t i = 0; i < prefixes_.size(); ++i) {
            if (row.IsNull(i)) continue;
            cursor = Put(cursor, prefixes_[i]);
            cursor = PutEscaped(cursor, row.Value(i));
            *cursor++ = '"';
        }
        return Put(cursor, kRowEnd);
    }

    const PacketContent& content_;
    std::vector<std::string> prefixes_;
    std::size_t markup_ = 0;
};

// The text of one batch of rows, written at the start of a buffer that is kept from batch to
// batch (its bytes past `used` are room, never cleared).
class BatchBuffer {
public:
    explicit BatchBuffer(std::string& text) noexcept : text_(text) {}
    char* Room(std::size_t room) {
        if (text_.size() - used_ < room) text_.resize(std::max(2 * text_.size(), used_ + room));
        return text_.data() + used_;
    }
    void Commit(const char* end) noexcept { used_ = std::size_t(end - text_.data()); }
    std::size_t Used() const noexcept { return used_; }

private:
    std::string& text_;
    std::size_t used_ = 0;
};

// Where each batch of rows of about `batchBytes` begins, and the end of the rows last.
std::vector<std::size_t> BatchBounds(const std::vector<RowPtr>& rows, const RowWriter& writer,
                                     std::size_t batchBytes) {
    std::vector<std::size_t> bounds{0};
    std::size_t size = 0;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        size += writer.SizeOf(*rows[at]);
        if (size >= batchBytes && at + 1 < rows.size()) {
            bounds.push_back(at + 1);
            size = 0;
        }
    }
    bounds.push_back(rows.size());
    return bounds;
}

// Writes the rows in batches of about `batchBytes`, made on two threads when there are several.
void WriteRows(const RowWriter& writer, const std::vector<RowPtr>& rows, std::size_t batchBytes,
               OutputBuffer& out) {
    const std::vector<std::size_t> bounds = BatchBounds(rows, writer, batchBytes);
    if (bounds.size() <= 2) {
        writer.Write(0, rows.size(), out);
        return;
    }
    const auto make = [&writer, &bounds](std::size_t batch, std::string& text) {
        BatchBuffer buffer(text);
        writer.Write(bounds[batch], bounds[batch + 1], buffer);
        return buffer.Used();
    };
    ParallelBatches batches(bounds.size() - 1, make);
    batches.Run([&out](std::string_view text) { out.Pass(text); });
}

} // namespace

void AppendEscaped(std::string& out, std::string_view value) {
    std::size_t used = out.size();
    out.resize(used + value.size() * kMaxEscapedByte);
    out.resize(std::size_t(PutEscaped(out.data() + used, value) - out.data()));
}

void WriteDatapacket(const PacketContent& content, const ByteSink& sink, std::size_t pieceBytes) {
    const RowWriter writer(content);
    OutputBuffer out(pieceBytes, sink);
    out.Append(Header(content.schema, content.params, content.declareUtf8));
    WriteRows(writer, content.rows, pieceBytes, out);
    out.Append(kFooter);
    out.Flush();
}

std::string WriteDatapacket(const PacketContent& content) {
    std::string bytes;
    WriteDatapacket(content, [&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

} // namespace platform::data
