#include "UnreadableMainIni.h"

#include "AppPaths.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"

#include <iostream>

#include <system_error>

namespace {

std::filesystem::path FreeName(const std::filesystem::path& file) {
    const auto first = file.parent_path() / (file.filename().string() + ".corrupt");
    std::error_code error;
    auto name = first;
    for (int number = 2; std::filesystem::exists(name, error); ++number)
        name = first.string() + "." + std::to_string(number);
    return name;
}

} // namespace

bool LooksLikeText(std::string_view bytes) noexcept {
    for (const unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1A)
            return false;
    return true;
}

std::optional<std::string> SetAsideUnreadableMainIni(const std::filesystem::path& mainIni,
                                                     std::string_view program) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(mainIni, error))
        return std::nullopt;
    std::string bytes;
    try {
        bytes = platform::files::ReadFileBytes(mainIni);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (LooksLikeText(bytes))
        return std::nullopt;
    const auto kept = FreeName(mainIni);
    std::filesystem::rename(mainIni, kept, error);
    if (error)
        return std::nullopt;
    return std::string(program) + ": " + mainIni.string() +
           " held bytes that are no text and could not be read as settings; it is kept as " +
           kept.string() + " beside a new " + mainIni.filename().string() +
           " with the settings of a first start. To have the old settings back, end the "
           "programs, mend " + kept.filename().string() + " and rename it " +
           mainIni.filename().string() + ".";
}

void SetAsideUnreadableMainIni(const ProgramPaths& paths, std::string_view program) {
    try {
        if (const auto notice = SetAsideUnreadableMainIni(
                platform::files::ResolveNoCase(paths.MainIniFile), program))
            std::cerr << *notice << std::endl;
    } catch (const std::exception&) {
        // The file stays as it is.
    }
}
