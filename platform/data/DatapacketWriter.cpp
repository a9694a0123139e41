#include "data/Datapacket.h"

#include <array>

namespace platform::data {
namespace {

constexpr std::array<bool, 256> MakeSpecialTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['&'] = table['<'] = table['>'] = table['"'] = table[0x7F] = true;
    return table;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecialTable();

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

} // namespace

void AppendEscaped(std::string& out, std::string_view value) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (!kSpecial[c]) continue;
        out.append(value.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            out += "&#";
            out += std::to_string(int(c));
            out += ';';
        }
    }
    out.append(value.data() + start, value.size() - start);
}

std::string WriteDatapacket(const Schema& schema, const ParamList& params,
                            const std::vector<RowPtr>& rows,
                            const std::unordered_set<std::uint64_t>* inserted) {
    std::size_t namesSize = 0;
    for (const FieldDef& field : schema.fields) namesSize += field.name.size() + 4;
    std::size_t estimate = 512 + schema.fields.size() * 96;
    for (const RowPtr& row : rows) estimate += row->TextSize() + namesSize + 24;
    std::string out;
    out.reserve(estimate + estimate / 32);

    out += "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& field : schema.fields) AppendFieldDeclaration(out, field);
    out += "</FIELDS><PARAMS";
    for (const auto& [name, value] : params) AppendAttribute(out, name, value);
    out += "/></METADATA><ROWDATA>";
    for (const RowPtr& row : rows) {
        out += "<ROW";
        if (inserted && inserted->count(row->Key())) out += " RowState=\"4\"";
        for (std::size_t i = 0; i < schema.fields.size(); ++i)
            if (!row->IsNull(i)) AppendAttribute(out, schema.fields[i].name, row->Value(i));
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

} // namespace platform::data
