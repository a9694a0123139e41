#include "VersionInfo.h"

#include "VersionInfoTable.h"

#include "text/Encoding.h"

#include <filesystem>

namespace {

constexpr std::size_t kLongestValue = 254;

constexpr const char* kKeyNames[] = {
    "",                "CompanyName",     "FileDescription",  "FileVersion",
    "InternalName",    "LegalCopyright",  "LegalTrademarks",  "OriginalFilename",
    "ProductName",     "ProductVersion",  "Comments",
};

std::string ExecutableName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

} // namespace

const char* VersionKeyName(int index) noexcept {
    if (index < 1 || index > 10)
        return "";
    return kKeyNames[index];
}

TVersionInfo::TVersionInfo()
    : TVersionInfo(
          {
              {"CompanyName", std::string(version_table::CompanyName)},
              {"FileDescription", std::string(version_table::FileDescription)},
              {"FileVersion", std::string(version_table::FileVersion)},
              {"InternalName", ExecutableName()},
              {"LegalCopyright", std::string(version_table::LegalCopyright)},
              {"LegalTrademarks", std::string(version_table::LegalTrademarks)},
              {"OriginalFilename", ExecutableName()},
              {"ProductName", std::string(version_table::ProductName)},
              {"ProductVersion", std::string(version_table::ProductVersion)},
              {"Comments", std::string(version_table::Comments)},
          },
          std::string(version_table::Translation), std::string(version_table::LanguageName)) {}

TVersionInfo::TVersionInfo(std::vector<std::pair<std::string, std::string>> strings,
                           std::string translation, std::string languageName)
    : FStrings(std::move(strings)), FTranslation(std::move(translation)),
      FLanguageName(std::move(languageName)) {}

std::string TVersionInfo::GetInfo(int index) const {
    if (index == LanguageName)
        return FLanguageName;
    const std::string key = VersionKeyName(index);
    if (key.empty())
        return {};
    for (const auto& [name, value] : FStrings)
        if (name == key)
            return std::string(platform::text::Utf8Prefix(value, kLongestValue));
    return {};
}
