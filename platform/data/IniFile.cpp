/*
 * Gives an INI file key-by-key read and write access. Every read loads and parses the whole file
 * into an IniSnapshot and answers from it. Every write checks its names first. Update then
 * resolves the path, takes the file's update lock and reads the current bytes. An IniFileDocument
 * edit produces the new content, and the file is replaced atomically only when there is some; any
 * failure on that path becomes the one runtime_error.
 */
#include "data/IniFile.h"

#include "data/IniFileDocument.h"
#include "data/IniFileValues.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/FileUpdateLock.h"
#include "files/PathNames.h"

#include <optional>
#include <stdexcept>
#include <system_error>

namespace platform::data {
namespace {

// CR and LF both count, as the document splits lines on either; a name or value holding one would
// break its line in two.
bool HoldsLineBreak(std::string_view s) noexcept {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Missing is an empty file; anything else that stops the read is an error.
std::string ReadExisting(const std::filesystem::path& path) {
    // Checking the type before the error code lets a missing file read as empty whatever code
    // status sets for it, so the first write creates the file; any other failure throws.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    if (error)
        throw std::system_error(error);
    return files::ReadFileBytes(path);
}

} // namespace

IniFile::IniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

IniFileDocument IniFile::Load() const {
    // The old readers answered defaults for a file they could not read.
    try {
        // The name is resolved afresh on each load. Any exception, from resolving, reading or
        // parsing, yields the document of an empty file, so each read then answers its default.
        return IniFileDocument::FromBytes(files::ReadFileBytes(files::ResolveNoCase(fileName_)));
    } catch (const std::exception&) {
        return IniFileDocument::FromBytes({});
    }
}

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    const auto value = document_->FindValue(section, key);
    return std::string(value ? WithoutQuotes(*value) : defaultValue);
}

std::int32_t IniSnapshot::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const {
    const auto value = document_->FindValue(section, key);
    if (!value)
        return defaultValue;
    return ParseIniInteger(WithoutQuotes(*value)).value_or(defaultValue);
}

bool IniSnapshot::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Parsed as an integer: "2" or "0x10" is true, "0" false, and "yes" is not a number and yields
    // the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniSnapshot::ReadSection(std::string_view section) const {
    return document_->KeyNames(section);
}

std::vector<std::string> IniSnapshot::ReadSections() const {
    return document_->SectionNames();
}

std::vector<std::string> IniSnapshot::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    // Each key is looked up again by name, so a key that stands twice repeats its first value:
    // lines "a=1" and "A=2" give "a=1" and "A=1".
    for (const std::string& key : document_->KeyNames(section)) {
        const auto value = document_->FindValue(section, key);
        lines.push_back(key + "=" + std::string(WithoutQuotes(value.value_or(""))));
    }
    return lines;
}

bool IniSnapshot::SectionExists(std::string_view section) const {
    return document_->HasSection(section);
}

bool IniSnapshot::ValueExists(std::string_view section, std::string_view key) const {
    return document_->FindValue(section, key).has_value();
}

IniSnapshot IniFile::Snapshot() const {
    return IniSnapshot(std::make_shared<const IniFileDocument>(Load()));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    return Snapshot().ReadString(section, key, defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    return Snapshot().ReadInteger(section, key, defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return Snapshot().ReadBool(section, key, defaultValue);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    return Snapshot().ReadSection(section);
}

std::vector<std::string> IniFile::ReadSections() const {
    return Snapshot().ReadSections();
}

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
    return Snapshot().ReadSectionValues(section);
}

bool IniFile::SectionExists(std::string_view section) const {
    return Snapshot().SectionExists(section);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Snapshot().ValueExists(section, key);
}

void IniFile::ThrowWriteError() const {
    throw std::runtime_error("Unable to write to " + fileName_.string());
}

template <typename Edit> void IniFile::Update(Edit&& edit) {
    try {
        // The lock is taken on the name as resolved and held from the read to the save, so no
        // other writer holding it can save in between.
        const std::filesystem::path path = files::ResolveNoCase(fileName_);
        const files::FileUpdateLock lock(path);
        const std::optional<std::string> changed =
            edit(IniFileDocument::FromBytes(ReadExisting(path)));
        // An edit that changes nothing returns no content, so nothing is saved and a missing file
        // is not created.
        if (changed)
            files::WriteFileAtomic(path, *changed);
    } catch (const std::exception&) {
        ThrowWriteError();
    }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The blank set matches the parser's, so an empty key or one of only blanks, which would read
    // back nameless, is refused before the file is touched.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value) ||
        key.find_first_not_of(" \t\v\f") == std::string_view::npos)
        ThrowWriteError();
    Update(
        [&](const IniFileDocument& document) { return document.WithValue(section, key, value); });
}

void IniFile::WriteStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
    // Every pair is checked before Update runs, so one bad pair saves none.
    for (const auto& [key, value] : values)
        if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value) ||
            key.find_first_not_of(" \t\v\f") == std::string::npos)
            ThrowWriteError();
    Update([&](const IniFileDocument& document) {
        std::optional<std::string> text;
        IniFileDocument current = document;
        for (const auto& [key, value] : values) {
            // Each result is reparsed so later pairs see earlier ones: writing "k" twice into a
            // new section creates the section once and then edits that line. The text carries the
            // byte order mark, which FromBytes strips and records again.
            if (auto next = current.WithValue(section, key, value)) {
                current = IniFileDocument::FromBytes(*next);
                text = std::move(next);
            }
        }
        // Stays empty when no pair changed anything, including for an empty list, so nothing is
        // saved.
        return text;
    });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Update([&](const IniFileDocument& document) { return document.WithoutKey(section, key); });
}

void IniFile::EraseSection(std::string_view section) {
    Update([&](const IniFileDocument& document) { return document.WithoutSection(section); });
}

} // namespace platform::data
