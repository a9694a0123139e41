#pragma once
// The small value types of a Dataset: column declarations, date-time values and the options of
// sorting, locating and saving.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::data {

// The column types a datapacket declares (its "fieldtype" attribute).
enum class FieldType {
    Integer,  // "i4": 32-bit signed
    String,   // "string" with WIDTH in characters
    Boolean,  // "boolean": TRUE / FALSE
    DateTime, // "dateTime": YYYYMMDDTHH:MM:SSmmm
    Memo,     // "bin.hex" with SUBTYPE="Text": text without a width
};

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    std::optional<int> width;   // characters; values longer than this are cut when assigned
    bool readOnly = false;      // callers cannot assign it
    bool autoIncrement = false; // the dataset assigns the next id on posting a new row

    static FieldDef Integer(std::string name) { return {std::move(name), FieldType::Integer, std::nullopt}; }
    static FieldDef String(std::string name, int width) {
        return {std::move(name), FieldType::String, width};
    }
    static FieldDef Boolean(std::string name) { return {std::move(name), FieldType::Boolean, std::nullopt}; }
    static FieldDef DateTime(std::string name) { return {std::move(name), FieldType::DateTime, std::nullopt}; }
    static FieldDef Memo(std::string name) { return {std::move(name), FieldType::Memo, std::nullopt}; }
    // The read-only auto-increment identity column the catalogues begin with.
    static FieldDef AutoIncrement(std::string name) {
        return {std::move(name), FieldType::Integer, std::nullopt, true, true};
    }
};

// A local date and time to the millisecond, as the tables store them (no time zone).
using DateTimeValue = std::chrono::local_time<std::chrono::milliseconds>;

struct SortKey {
    std::string field;
    bool descending = false;
};

// A sort key found among a table's columns.
struct SortColumn {
    std::size_t field;
    FieldType type;
    bool descending;
    bool operator==(const SortColumn&) const = default;
};

struct LocateOptions {
    bool partialKey = false;      // the field's value only has to begin with the searched value
    bool caseInsensitive = false;
};

struct SaveOptions {
    // false: the change log is merged first and every row is written plain.
    // true: the change log is kept; rows inserted since the last merge are written with
    // RowState="4" (the old inserted-row state). Edited and deleted rows are always written in
    // their merged form: an edited row as it is now, a deleted row not at all.
    bool keepChangeLog = false;
    // Permissions of the written file (account files are 0600); without it an existing file
    // keeps its own.
    std::optional<std::filesystem::perms> mode = std::nullopt;
    // Declares the encoding in the XML declaration (encoding="UTF-8"), as the tables saved in
    // the explicit UTF-8 form carry it; the bytes are UTF-8 either way.
    bool declareUtf8 = false;
};

} // namespace platform::data
