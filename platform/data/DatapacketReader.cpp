#include "data/DataValue.h"
#include "data/Datapacket.h"
#include "data/DatapacketRows.h"

#include "text/CaseFold.h"
#include "text/Encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>

namespace platform::data {
namespace {

[[noreturn]] void Damaged(const std::string& what) { DamagedDatapacket(what); }

// Attribute text is kept as written apart from references: no whitespace folding, so a stored
// line break survives.
constexpr unsigned kParseOptions = pugi::parse_minimal | pugi::parse_escapes;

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

// Reads the ROW elements of a file parsed in place.
void ReadRows(const pugi::xml_node& rowData, const Schema& schema, RowBlock& block, Datapacket& packet) {
    std::size_t rows = 0;
    for (pugi::xml_node node = rowData.first_child(); node; node = node.next_sibling()) ++rows;
    block.Reserve(schema.fields.size(), rows);
    RowCollector collector(schema, block, packet);
    for (pugi::xml_node node = rowData.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || std::strcmp(node.name(), "ROW") != 0) continue;
        collector.BeginRow(node.name()); // parsed in place: the name comes before the values
        for (pugi::xml_attribute attribute : node.attributes())
            collector.Attribute(attribute.name(), attribute.value());
        collector.EndRow();
    }
}

// The columns and PARAMS of a DATAPACKET element.
void ReadHeader(const pugi::xml_node& root, Datapacket& packet) {
    if (!root) Damaged("no DATAPACKET element");
    pugi::xml_node metadata = root.child("METADATA");
    pugi::xml_node fields = metadata.child("FIELDS");
    if (!fields) Damaged("no METADATA/FIELDS element");
    packet.schema = ReadSchema(fields);
    for (pugi::xml_attribute attribute : metadata.child("PARAMS").attributes())
        packet.params.emplace_back(attribute.name(), attribute.value());
}

// The files this system writes: only the part before the rows goes through the XML parser,
// whose document of a large table costs more than reading the rows directly. False, with
// nothing read and the bytes unchanged, for a file that has to be read as general XML (which
// also names what is wrong with a damaged one).
bool ReadPlainFile(RowBlock& block, Datapacket& packet) {
    const std::string_view bytes(block.Bytes(), block.ByteCount());
    const std::size_t rowData = bytes.find("<ROWDATA>");
    if (rowData == std::string_view::npos) return false;
    std::string header(bytes.substr(0, rowData));
    header += "<ROWDATA/></DATAPACKET>";
    pugi::xml_document document;
    if (!document.load_buffer_inplace(header.data(), header.size(), kParseOptions, pugi::encoding_utf8))
        return false;
    pugi::xml_node root = document.child("DATAPACKET");
    // "<ROWDATA>" must not have been inside anything else, nor follow another ROWDATA.
    if (!root || root.child("ROWDATA") != root.last_child()) return false;
    Datapacket read;
    try {
        ReadHeader(root, read);
    } catch (const std::runtime_error&) {
        return false;
    }
    if (!ReadPlainRows(block, rowData, *read.schema, read)) return false;
    packet = std::move(read);
    return true;
}

void ReadXmlFile(RowBlock& block, Datapacket& packet) {
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer_inplace(block.Bytes(), block.ByteCount(), kParseOptions, pugi::encoding_utf8);
    if (!result)
        Damaged(std::string(result.description()) + " at byte " + std::to_string(result.offset));
    pugi::xml_node root = document.child("DATAPACKET");
    ReadHeader(root, packet);
    ReadRows(root.child("ROWDATA"), *packet.schema, block, packet);
}

} // namespace

Datapacket ParseDatapacket(std::string bytes) {
    if (!text::IsValidUtf8(bytes)) bytes = text::DecodeText(bytes); // no copy of a valid file
    // The rows keep the parsed bytes as their text.
    auto block = std::make_shared<RowBlock>(std::move(bytes));
    Datapacket packet;
    if (!ReadPlainFile(*block, packet)) ReadXmlFile(*block, packet);
    packet.rows = block->Finish();
    packet.block = std::move(block);
    return packet;
}

FirstRowText ReadFirstRowText(std::string bytes) {
    if (!text::IsValidUtf8(bytes)) bytes = text::DecodeText(bytes);
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
        Damaged(std::string(result.description()) + " at byte " + std::to_string(result.offset));
    const pugi::xml_node root = document.child("DATAPACKET");
    Datapacket header;
    ReadHeader(root, header);
    FirstRowText first;
    first.schema = header.schema;
    const pugi::xml_node row = root.child("ROWDATA").child("ROW");
    if (!row)
        return first;
    first.hasRow = true;
    first.values.resize(first.schema->fields.size());
    for (const pugi::xml_attribute attribute : row.attributes())
        if (const auto column = first.schema->Find(attribute.name()))
            first.values[*column] = std::string(attribute.value());
    return first;
}

} // namespace platform::data
