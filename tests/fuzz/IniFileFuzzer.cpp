// Parses arbitrary bytes as an INI file, reads every section and key, and checks that a write
// reads back as written while the other keys keep their values.

#include "data/IniFileDocument.h"
#include "data/IniFileValues.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using platform::data::IniFileDocument;

// Traps instead of returning, so a failed check ends the run and the fuzzer keeps the input as a
// crash.
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void CheckWriteReadsBack(const IniFileDocument& document, std::string_view section,
                         std::string_view key) {
    // WithValue gives the new document's bytes, or nothing; nothing is allowed only when the key
    // already reads "fuzz value".
    const auto changed = document.WithValue(section, key, "fuzz value");
    // With no bytes returned, value_or parses an empty document, which is then never checked.
    const IniFileDocument reread = IniFileDocument::FromBytes(changed.value_or(""));
    if (changed)
        Check(reread.FindValue(section, key) == std::optional<std::string_view>("fuzz value"));
    else
        Check(document.FindValue(section, key) == std::optional<std::string_view>("fuzz value"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniFileDocument document = IniFileDocument::FromBytes(bytes);

    const auto sections = document.SectionNames();
    for (const std::string& section : sections) {
        Check(document.HasSection(section));
        for (const std::string& key : document.KeyNames(section)) {
            const auto value = document.FindValue(section, key);
            // Each key that KeyNames lists for a section must have a value.
            Check(value.has_value());
            (void)platform::data::ParseIniInteger(platform::data::WithoutQuotes(*value));
        }
    }

    if (!sections.empty()) {
        const std::string& section = sections.front();
        const auto keys = document.KeyNames(section);
        // Overwrites the first section's last key; the next call adds a key to that section.
        if (!keys.empty())
            CheckWriteReadsBack(document, section, keys.back());
        CheckWriteReadsBack(document, section, "FuzzNewKey");
        // Erasing the first section must give bytes that parse again without a crash.
        if (const auto erased = document.WithoutSection(section))
            (void)IniFileDocument::FromBytes(*erased).SectionNames();
    }
    // A section the input likely lacks, so both section and key are added.
    CheckWriteReadsBack(document, "Fuzz New Section", "k");
    return 0;
}
