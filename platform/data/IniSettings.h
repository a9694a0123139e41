#pragma once
// Settings kept as keys of one INI section, described once as a table of key and member: the
// member's initial value is the default, reading leaves it when the key is missing, and writing
// stores every key of the table.

#include "data/IniFile.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::data {

template <class Owner>
struct IniSetting {
    std::string_view key;
    std::variant<bool Owner::*, int Owner::*, std::string Owner::*> member;
};

template <class Owner>
void ReadIniSettings(const IniSnapshot& ini, std::string_view section,
                     std::span<const IniSetting<Owner>> table, Owner& target) {
    for (const auto& setting : table) {
        std::visit(
            [&](auto member) {
                auto& value = target.*member;
                using Value = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, bool>)
                    value = ini.ReadBool(section, setting.key, value);
                else if constexpr (std::is_same_v<Value, int>)
                    value = ini.ReadInteger(section, setting.key, value);
                else
                    value = ini.ReadString(section, setting.key, value);
            },
            setting.member);
    }
}

// Every key of the table in one load and one atomic replace of the file, so a crash mid-save
// leaves the old set of values or the new one, never a mix.
template <class Owner>
void WriteIniSettings(IniFile& ini, std::string_view section,
                      std::span<const IniSetting<Owner>> table, const Owner& source) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(table.size());
    for (const auto& setting : table) {
        std::visit(
            [&](auto member) {
                const auto& value = source.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                std::string text;
                if constexpr (std::is_same_v<Value, bool>)
                    text = value ? "1" : "0";
                else if constexpr (std::is_same_v<Value, int>)
                    text = std::to_string(value);
                else
                    text = value;
                values.emplace_back(std::string(setting.key), std::move(text));
            },
            setting.member);
    }
    ini.WriteStrings(section, values);
}

} // namespace platform::data
