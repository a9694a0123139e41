#include "data/DatapacketRows.h"

#include "data/DataValue.h"
#include "data/DatapacketText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform::data {
namespace {

bool IsValidValue(const FieldDef& field, std::string_view value) noexcept {
    bool valid = true;
    switch (field.type) {
    case FieldType::Integer: valid = ParseInteger(value).has_value(); break;
    case FieldType::Boolean: valid = ParseBoolean(value).has_value(); break;
    case FieldType::DateTime: valid = ParseDateTime(value).has_value(); break;
    case FieldType::String:
    case FieldType::Memo: break;
    }
    return valid;
}

// Column names are short: comparing them here beats a call to memcmp per attribute.
bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool IsNameChar(char c) noexcept { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Whether the bytes at `p` are `text`, whose size the compiler knows.
template <std::size_t N>
bool Is(const char* p, const char* end, const char (&text)[N]) noexcept {
    return std::size_t(end - p) >= N - 1 && std::memcmp(p, text, N - 1) == 0;
}

// The character a reference at `p` (on its '&') stands for, moving `p` past it; -1 for a
// reference this reader leaves to the XML parser.
int ReadReference(const char*& p, const char* end) noexcept {
    auto named = [&](std::size_t size, char c) {
        p += size;
        return int(c);
    };
    if (Is(p, end, "&amp;")) return named(5, '&');
    if (Is(p, end, "&lt;")) return named(4, '<');
    if (Is(p, end, "&gt;")) return named(4, '>');
    if (Is(p, end, "&quot;")) return named(6, '"');
    if (Is(p, end, "&apos;")) return named(6, '\'');
    if (!Is(p, end, "&#")) return -1;
    const char* q = p + 2;
    int base = 10;
    if (q < end && *q == 'x') ++q, base = 16;
    int code = 0;
    const char* digits = q;
    for (; q < end && q - digits < 4; ++q) {
        int digit = *q >= '0' && *q <= '9' ? *q - '0'
                  : base == 16 && *q >= 'a' && *q <= 'f' ? *q - 'a' + 10
                  : base == 16 && *q >= 'A' && *q <= 'F' ? *q - 'A' + 10 : -1;
        if (digit < 0) break;
        code = code * base + digit;
    }
    if (q == digits || q == end || *q != ';' || code == 0 || code >= 0x80) return -1;
    p = q + 1;
    return code;
}

// The bytes EndsPlainValue looks for.
bool IsStopByte(unsigned char c) noexcept { return c < 0x20 || c == '"' || c == '&' || c == '<' || c == '>'; }

// Where the value starting at `p` ends (its closing quote), or nullptr when it holds a byte
// or reference the XML parser has to read. Sets `escaped` when it holds a reference.
const char* ValueEnd(const char* p, const char* end, bool& escaped) noexcept {
    while (true) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (packet_text::EndsPlainValue(word)) break;
            p += 8;
        }
        while (p < end && !IsStopByte(static_cast<unsigned char>(*p))) ++p;
        if (p == end) return nullptr;
        const char c = *p;
        if (c == '"') return p;
        if (c == '&') {
            if (ReadReference(p, end) < 0) return nullptr;
            escaped = true;
        } else if (c == '>') {
            ++p;
        } else {
            return nullptr; // '<' or a control character
        }
    }
}

// Replaces the references in a value by their characters; returns the new size.
std::size_t Unescape(char* value, std::size_t size) noexcept {
    const char* in = value;
    const char* end = value + size;
    char* out = value;
    while (in < end) {
        if (*in == '&') *out++ = char(ReadReference(in, end));
        else *out++ = *in++;
    }
    return std::size_t(out - value);
}

// Reads the ROW elements from just after `<ROWDATA>` to the end of the file into `collector`;
// false at the first thing outside the plain form or that the collector leaves to the general
// reader.
bool WalkRows(char* p, const char* end, RowBlock& block, std::size_t fieldCount,
              RowCollector& collector) {
    const char* const first = p;
    constexpr std::size_t kSampleRows = 64;
    while (true) {
        while (p < end && IsSpace(*p)) ++p;
        if (Is(p, end, "</ROWDATA>")) break;
        if (!Is(p, end, "<ROW")) return false;
        if (block.RowCount() == kSampleRows) {
            // Room for the rest, guessed from the rows so far, saves growing the lists by steps;
            // never more than twice the rest of the file, whatever the first rows were like.
            const std::size_t rest = std::size_t(end - p);
            const std::size_t guess = rest / (std::size_t(p - first) / kSampleRows + 1) * 9 / 8 + 16;
            const std::size_t most = 2 * rest / (fieldCount * sizeof(ValueSpan) + sizeof(Row));
            block.Reserve(fieldCount, kSampleRows + std::min(guess, most));
        }
        collector.BeginRow(p);
        p += 4;
        while (true) {
            bool spaced = false;
            for (; p < end && IsSpace(*p); ++p) spaced = true;
            if (Is(p, end, "/>")) break;
            if (!spaced || p == end || !IsNameStart(*p)) return false;
            const char* name = p;
            while (p < end && IsNameChar(*p)) ++p;
            const std::string_view nameText(name, std::size_t(p - name));
            if (!Is(p, end, "=\"")) return false;
            p += 2;
            bool escaped = false;
            const char* close = ValueEnd(p, end, escaped);
            if (!close || !collector.TryAttribute(nameText, p, std::size_t(close - p), escaped)) return false;
            p += close - p + 1;
        }
        p += 2;
        collector.EndRow();
    }
    p += std::strlen("</ROWDATA>");
    while (p < end && IsSpace(*p)) ++p;
    if (!Is(p, end, "</DATAPACKET>")) return false;
    p += std::strlen("</DATAPACKET>");
    while (p < end && IsSpace(*p)) ++p;
    return p == end;
}

} // namespace

void DamagedDatapacket(const std::string& what) {
    throw std::runtime_error("Damaged datapacket: " + what);
}

RowCollector::RowCollector(const Schema& schema, RowBlock& block, Datapacket& packet)
    : schema_(schema), block_(block), packet_(packet), values_(schema.fields.size()) {}

void RowCollector::BeginRow(const char* start) {
    start_ = start;
    ++key_;
    std::fill(values_.begin(), values_.end(), std::string_view{});
    hint_ = 0;
}

std::size_t RowCollector::ColumnOf(std::string_view name) noexcept {
    if (hint_ < values_.size() && SameName(schema_.fields[hint_].name, name)) return hint_;
    return schema_.Find(name).value_or(values_.size());
}

void RowCollector::NoteRowState(std::string_view name, std::string_view value) {
    // Any other attribute that names no column carries nothing we keep.
    if (name != "RowState") return;
    if (auto state = ParseInteger(value); state && (*state & 4)) packet_.inserted.insert(key_);
}

void RowCollector::Store(std::size_t field, std::string_view value) {
    values_[field] = value; // present even when empty: its data is never null
    hint_ = field + 1;
}

void RowCollector::Attribute(std::string_view name, std::string_view value) {
    const std::size_t field = ColumnOf(name);
    if (field == values_.size()) return NoteRowState(name, value);
    if (!IsValidValue(schema_.fields[field], value))
        DamagedDatapacket("row " + std::to_string(key_) + ", column " + schema_.fields[field].name + ": \"" +
                          std::string(value) + "\" is not a valid value");
    Store(field, value);
}

bool RowCollector::TryAttribute(std::string_view name, char* value, std::size_t size, bool escaped) {
    const std::size_t field = ColumnOf(name);
    if (field == values_.size()) {
        if (escaped && name == "RowState") return false;
        NoteRowState(name, {value, size});
        return true;
    }
    const FieldDef& def = schema_.fields[field];
    if (escaped) {
        if (def.type != FieldType::String && def.type != FieldType::Memo) return false;
        replacedBytes_.append(value, size);
        replaced_.push_back({value, size});
        size = Unescape(value, size);
    } else if (!IsValidValue(def, {value, size})) {
        return false;
    }
    Store(field, {value, size});
    return true;
}

void RowCollector::EndRow() {
    if (auto field = schema_.autoIncrementField)
        packet_.highestAutoIncrement =
            std::max(packet_.highestAutoIncrement, ParseInteger(values_[*field]).value_or(0));
    block_.Add(key_, start_, values_.data());
}

void RowCollector::RestoreReferences() noexcept {
    const char* from = replacedBytes_.data();
    for (const ReplacedValue& value : replaced_) {
        std::memcpy(value.at, from, value.size);
        from += value.size;
    }
    replaced_.clear();
    replacedBytes_.clear();
}

bool ReadPlainRows(RowBlock& block, std::size_t rowData, const Schema& schema, Datapacket& packet) {
    char* begin = block.Bytes() + rowData + std::strlen("<ROWDATA>");
    const char* end = block.Bytes() + block.ByteCount();
    block.Reserve(schema.fields.size(), 0);
    RowCollector collector(schema, block, packet);
    if (!WalkRows(begin, end, block, schema.fields.size(), collector)) {
        collector.RestoreReferences();
        block.Discard();
        packet.inserted.clear();
        packet.highestAutoIncrement = 0;
        return false;
    }
    return true;
}

} // namespace platform::data
