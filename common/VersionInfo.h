#pragma once
// The version strings of the running program, looked up by the index the About box and the
// other callers use. The strings come from a table generated at build time from the project's
// version; the internal and original file names are the running executable's.

#include <string>
#include <utility>
#include <vector>

class TVersionInfo {
public:
    // Index 0 is the language's name; 1..10 are the keys below; anything else gives "".
    enum Index {
        LanguageName = 0,
        CompanyName,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        LegalTrademarks,
        OriginalFilename,
        ProductName,
        ProductVersion,
        Comments,
    };

    // The running program's strings.
    TVersionInfo();

    // Strings of a given table ("key", "value" pairs under one translation).
    TVersionInfo(std::vector<std::pair<std::string, std::string>> strings,
                 std::string translation, std::string languageName);

    // The value of the key of `index` under the program's translation: at most its first
    // 254 characters; "" when the key is missing or empty.
    std::string GetInfo(int index) const;

    // Language and code page, 8 upper-case hexadecimal digits ("040904E4").
    const std::string& Translation() const noexcept { return FTranslation; }

private:
    std::vector<std::pair<std::string, std::string>> FStrings;
    std::string FTranslation;
    std::string FLanguageName;
};

// The key names of indexes 1..10 ("CompanyName" ... "Comments"); "" for any other index.
const char* VersionKeyName(int index) noexcept;
