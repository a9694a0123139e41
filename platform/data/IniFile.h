#pragma once
// An INI file read and written key by key, as the old profile functions did: every call loads
// the file afresh, and every write changes the one line it concerns (or appends the key or the
// section), keeps every other byte, and saves atomically under the file's update lock. So two
// objects, threads or programs writing different keys of one file never lose each other's keys.
// Line and lookup rules: IniFileDocument.h.
//
// Reads never fail: a missing or unreadable file reads as empty. Writes throw
// std::runtime_error "Unable to write to <file name>" when the file cannot be saved.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::data {

class IniFileDocument;

// The values of an INI file as read once, with the old profile functions' read rules.
class IniSnapshot {
public:
    // The value after the first "=", trimmed of blanks and of one pair of surrounding quotes;
    // `defaultValue` when the key is missing (an empty value is a value).
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal or "0x" hexadecimal; `defaultValue` when missing or not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer other than 0 is true; `defaultValue` when missing or not a number.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Key names of the section in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order.
    std::vector<std::string> ReadSections() const;
    // "key=value" for every key of the section, the value as ReadString gives it.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

private:
    friend class IniFile;
    explicit IniSnapshot(std::shared_ptr<const IniFileDocument> document) noexcept
        : document_(std::move(document)) {}
    std::shared_ptr<const IniFileDocument> document_;
};

class IniFile {
public:
    // The file is found without regard to case at every access ("Main.ini" finds main.ini);
    // a file that does not exist is created under this spelling by the first write.
    explicit IniFile(std::filesystem::path fileName);

    const std::filesystem::path& FileName() const noexcept { return fileName_; }

    // One load of the file for many reads (a theme, a playlist, a window's placement): the
    // file as it stands now. The reads below each take a fresh one.
    IniSnapshot Snapshot() const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Writes `key=value`. Names may not be empty or hold a line break, since the line would
    // then not read back as the key that was written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of one section, in order, with one load and one save of the file (a long
    // PLS playlist would otherwise be saved once per entry). The result is what WriteString
    // for each pair in turn would give.
    void WriteStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& values);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Written as 1 or 0.
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes the section's header and all its lines.
    void EraseSection(std::string_view section);

private:
    IniFileDocument Load() const;
    template <typename Edit> void Update(Edit&& edit);
    [[noreturn]] void ThrowWriteError() const;

    std::filesystem::path fileName_;
};

} // namespace platform::data
