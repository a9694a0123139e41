#include "data/DataValue.h"
#include "data/Datapacket.h"

#include "text/CaseFold.h"
#include "text/Encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>

namespace platform::data {
namespace {

[[noreturn]] void Damaged(const std::string& what) {
    throw std::runtime_error("Damaged datapacket: " + what);
}

FieldDef ReadFieldDeclaration(const pugi::xml_node& node) {
    FieldDef field;
    field.name = node.attribute("attrname").value();
    if (field.name.empty()) Damaged("a FIELD without attrname");
    std::string_view type = node.attribute("fieldtype").value();
    std::string_view subtype = node.attribute("SUBTYPE").value();
    if (type == "i4") field.type = FieldType::Integer;
    else if (type == "string") field.type = FieldType::String;
    else if (type == "boolean") field.type = FieldType::Boolean;
    else if (type == "dateTime") field.type = FieldType::DateTime;
    else if (type == "bin.hex" && subtype == "Text") field.type = FieldType::Memo;
    else Damaged("column " + field.name + " has the unsupported type \"" + std::string(type) + "\"");
    field.readOnly = text::EqualsIgnoreCase(node.attribute("readonly").value(), "true");
    field.autoIncrement = field.type == FieldType::Integer && subtype == "Autoinc";
    if (auto width = node.attribute("WIDTH")) {
        auto value = ParseInteger(width.value());
        if (!value || *value <= 0) Damaged("column " + field.name + " has the width \"" + width.value() + "\"");
        field.width = *value;
    }
    return field;
}

std::shared_ptr<const Schema> ReadSchema(const pugi::xml_node& fieldsNode) {
    std::vector<FieldDef> fields;
    for (pugi::xml_node node : fieldsNode.children("FIELD")) {
        FieldDef field = ReadFieldDeclaration(node);
        for (const FieldDef& other : fields)
            if (text::EqualsIgnoreCase(other.name, field.name)) Damaged("column " + field.name + " is declared twice");
        fields.push_back(std::move(field));
    }
    if (fields.empty()) Damaged("no columns are declared");
    return std::make_shared<const Schema>(std::move(fields));
}

void CheckValue(const FieldDef& field, std::string_view value, std::size_t rowNumber) {
    bool valid = true;
    switch (field.type) {
    case FieldType::Integer: valid = ParseInteger(value).has_value(); break;
    case FieldType::Boolean: valid = ParseBoolean(value).has_value(); break;
    case FieldType::DateTime: valid = ParseDateTime(value).has_value(); break;
    case FieldType::String:
    case FieldType::Memo: break;
    }
    if (!valid)
        Damaged("row " + std::to_string(rowNumber) + ", column " + field.name + ": \"" +
                std::string(value) + "\" is not a valid value");
}

// Reads the ROW elements. Attributes normally come in column order, so the column after the
// last one matched is tried first before the case-blind search.
void ReadRows(const pugi::xml_node& rowData, const Schema& schema, std::size_t fileSize, Datapacket& packet) {
    const std::size_t count = schema.fields.size();
    // Sizing first saves copying growing buffers on large catalogues. The values are shorter
    // than the file, and the part of the text buffer never written is never touched.
    std::size_t rows = 0;
    for (pugi::xml_node node = rowData.first_child(); node; node = node.next_sibling()) ++rows;
    auto block = std::make_shared<RowBlock>(count, rows, fileSize);
    std::vector<std::string_view> values(count);
    std::uint64_t key = 0;
    for (pugi::xml_node node = rowData.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::strcmp(node.name(), "ROW") != 0) continue;
        ++key;
        std::fill(values.begin(), values.end(), std::string_view{});
        std::size_t hint = 0;
        for (pugi::xml_attribute attribute : node.attributes()) {
            const char* name = attribute.name();
            std::size_t field = count;
            if (hint < count && std::strcmp(schema.fields[hint].name.c_str(), name) == 0) field = hint;
            else if (auto found = schema.Find(name)) field = *found;
            else if (std::strcmp(name, "RowState") == 0) {
                if (auto state = ParseInteger(attribute.value()); state && (*state & 4))
                    packet.inserted.insert(key);
                continue;
            } else continue; // an attribute that names no column carries nothing we keep
            std::string_view value = attribute.value(); // never a null pointer: a present value
            CheckValue(schema.fields[field], value, key);
            values[field] = value;
            hint = field + 1;
        }
        block->Add(key, values.data());
    }
    packet.rows = RowBlock::Share(block);
}

// IsValidUtf8 with ASCII runs skipped a word at a time: catalogues are mostly ASCII, and this
// check runs over every byte of every load.
bool IsUtf8(std::string_view bytes) noexcept {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
        if (i == size) return true;
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (!text::IsValidUtf8(bytes.substr(i, length)) || i + length > size) return false;
        i += length;
    }
    return true;
}

} // namespace

Datapacket ParseDatapacket(std::string bytes) {
    if (!IsUtf8(bytes)) bytes = text::Cp1252ToUtf8(bytes);
    pugi::xml_document document;
    // Attribute text is kept as written apart from references: no whitespace folding, so a
    // stored line break survives.
    pugi::xml_parse_result result = document.load_buffer_inplace(
        bytes.data(), bytes.size(), pugi::parse_minimal | pugi::parse_escapes, pugi::encoding_utf8);
    if (!result)
        Damaged(std::string(result.description()) + " at byte " + std::to_string(result.offset));
    pugi::xml_node root = document.child("DATAPACKET");
    if (!root) Damaged("no DATAPACKET element");
    pugi::xml_node metadata = root.child("METADATA");
    pugi::xml_node fields = metadata.child("FIELDS");
    if (!fields) Damaged("no METADATA/FIELDS element");

    Datapacket packet;
    packet.schema = ReadSchema(fields);
    for (pugi::xml_attribute attribute : metadata.child("PARAMS").attributes())
        packet.params.emplace_back(attribute.name(), attribute.value());
    pugi::xml_node rowData = root.child("ROWDATA");
    ReadRows(rowData, *packet.schema, bytes.size(), packet);
    return packet;
}

} // namespace platform::data
