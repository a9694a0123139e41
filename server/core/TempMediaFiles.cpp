/*
 * Deletes the media files earlier runs left behind, when the server starts. Both folders from
 * AppPaths go through ResolveNoCase first. The temporary folder is searched for "*.asf" and the
 * files folder for eight masks. DeleteMatching looks only at regular files directly inside a
 * folder and removes each one whose name fits any mask.
 */
#include "TempMediaFiles.h"

#include "AppPaths.h"
#include "files/PathNames.h"
#include "files/Wildcard.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace {

// Deletes the plain files directly in `folder` whose names match one of `masks`.
template <std::size_t N>
void DeleteMatching(const std::filesystem::path& folder, const std::array<std::string_view, N>& masks) {
    std::error_code error;
    // The first error from opening or advancing the listing ends the loop, so a missing folder
    // deletes nothing and throws nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        const auto name = it->path().filename().string();
        for (const auto mask : masks) {
            if (platform::files::MatchesMask(name, mask)) {
                std::filesystem::remove(it->path(), ignored);
                // Stops at the first matching mask, so a name that fits several masks is removed
                // only once.
                break;
            }
        }
    }
}

} // namespace

void ClearTempMediaFiles() {
    // Any exception from the path lookups ends the clean-up silently; files already deleted stay
    // deleted.
    try {
        const auto& paths = AppPaths();
        constexpr std::array<std::string_view, 1> streamFiles{"*.asf"};
        DeleteMatching(platform::files::ResolveNoCase(paths.TempPath), streamFiles);
        constexpr std::array<std::string_view, 8> generatedFiles{
            "*.asf", "$IMGL*.*", "$AUD*.*", "$VID*.*", "$TV*.*", "$Cam*.*", "$Dsk*.*", "$DVD*.*"};
        DeleteMatching(platform::files::ResolveNoCase(paths.FilesPath), generatedFiles);
    } catch (...) {
    }
}
