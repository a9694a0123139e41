#include "data/DatapacketRows.h"

#include "data/DataValue.h"
#include "data/DatapacketText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform::data {
namespace {

void CheckValue(const FieldDef& field, std::string_view value, std::uint64_t rowNumber) {
    bool valid = true;
    switch (field.type) {
    case FieldType::Integer: valid = ParseInteger(value).has_value(); break;
    case FieldType::Boolean: valid = ParseBoolean(value).has_value(); break;
    case FieldType::DateTime: valid = ParseDateTime(value).has_value(); break;
    case FieldType::String:
    case FieldType::Memo: break;
    }
    if (!valid)
        DamagedDatapacket("row " + std::to_string(rowNumber) + ", column " + field.name + ": \"" +
                          std::string(value) + "\" is not a valid value");
}

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool IsNameChar(char c) noexcept { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool StartsWith(const char* p, const char* end, std::string_view text) noexcept {
    return std::size_t(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
}

// The character a reference at `p` (on its '&') stands for, moving `p` past it; -1 for a
// reference this reader leaves to the XML parser.
int ReadReference(const char*& p, const char* end) noexcept {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [name, c] : kNamed)
        if (StartsWith(p, end, name)) {
            p += name.size();
            return c;
        }
    if (!StartsWith(p, end, "&#")) return -1;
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

// Walks the ROW elements from just after `<ROWDATA>` to the end of the file. Calls
// onRow(start) where each begins, onAttribute(name, value, size, escaped) for each of its
// attributes and onRowEnd() after them; returns false at the first thing outside the plain form.
// Once a walk has found the values plain, later walks (`checked`) only look for their ends.
template <class OnRow, class OnAttribute, class OnRowEnd>
bool WalkRows(char* p, char* end, bool checked, OnRow&& onRow, OnAttribute&& onAttribute, OnRowEnd&& onRowEnd) {
    while (true) {
        while (p < end && IsSpace(*p)) ++p;
        if (StartsWith(p, end, "</ROWDATA>")) break;
        if (!StartsWith(p, end, "<ROW")) return false;
        onRow(p);
        p += 4;
        while (true) {
            bool spaced = false;
            for (; p < end && IsSpace(*p); ++p) spaced = true;
            if (StartsWith(p, end, "/>")) break;
            if (!spaced || p == end || !IsNameStart(*p)) return false;
            char* name = p;
            while (p < end && IsNameChar(*p)) ++p;
            std::string_view nameText(name, std::size_t(p - name));
            if (!StartsWith(p, end, "=\"")) return false;
            p += 2;
            bool escaped = false;
            const char* close = checked ? static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)))
                                        : ValueEnd(p, end, escaped);
            if (!close) return false;
            if (checked) escaped = std::memchr(p, '&', std::size_t(close - p)) != nullptr;
            onAttribute(nameText, p, std::size_t(close - p), escaped);
            p += close - p + 1;
        }
        p += 2;
        onRowEnd();
    }
    p += std::strlen("</ROWDATA>");
    while (p < end && IsSpace(*p)) ++p;
    if (!StartsWith(p, end, "</DATAPACKET>")) return false;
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

void RowCollector::Attribute(std::string_view name, std::string_view value) {
    const std::size_t count = values_.size();
    std::size_t field = count;
    if (hint_ < count && schema_.fields[hint_].name == name) field = hint_;
    else if (auto found = schema_.Find(name)) field = *found;
    else if (name == "RowState") {
        if (auto state = ParseInteger(value); state && (*state & 4)) packet_.inserted.insert(key_);
        return;
    } else {
        return; // an attribute that names no column carries nothing we keep
    }
    CheckValue(schema_.fields[field], value, key_);
    values_[field] = value; // present even when empty: its data is never null
    hint_ = field + 1;
}

void RowCollector::EndRow() { block_.Add(key_, start_, values_.data()); }

std::optional<std::size_t> CountPlainRows(RowBlock& block, std::size_t rowData) {
    std::size_t rows = 0;
    if (!WalkRows(
            block.Bytes() + rowData + std::strlen("<ROWDATA>"), block.Bytes() + block.ByteCount(), false,
            [&](const char*) { ++rows; }, [](std::string_view, char*, std::size_t, bool) {}, [] {}))
        return std::nullopt;
    return rows;
}

void ReadPlainRows(RowBlock& block, std::size_t rowData, std::size_t rowCount, const Schema& schema,
                   Datapacket& packet) {
    block.Reserve(schema.fields.size(), rowCount);
    RowCollector collector(schema, block, packet);
    WalkRows(
        block.Bytes() + rowData + std::strlen("<ROWDATA>"), block.Bytes() + block.ByteCount(), true,
        [&](const char* start) { collector.BeginRow(start); },
        [&](std::string_view name, char* value, std::size_t size, bool escaped) {
            if (escaped) size = Unescape(value, size);
            collector.Attribute(name, {value, size});
        },
        [&] { collector.EndRow(); });
}

} // namespace platform::data
