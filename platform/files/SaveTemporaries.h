#pragma once
// The temporary files of atomic saves: ".NAME.<random>.tmp" beside the file NAME. A save holds
// an flock on its temporary file from creation until the rename, so a temporary file that
// can be locked belongs to a save that was interrupted (killed, power lost) and can go.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform::files {

// A fresh temporary name in the folder of `path` for a save of `path`.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

// Is `name` (a file name without folder) the temporary file of a save of the file `target`?
bool IsTemporaryNameOf(std::string_view name, std::string_view target) noexcept;

// The name of the file whose save `name` is the temporary file of; nothing for other names.
std::optional<std::string_view> TemporaryTarget(std::string_view name) noexcept;

// Removes the temporary files that interrupted saves of `path` left in its folder. Files of any
// other name, and temporary files of a save still running, are left alone. Errors are ignored:
// a leftover that cannot be removed now is tried again by the next save.
void RemoveLeftoverTemporaries(const std::filesystem::path& path) noexcept;

// At a program's start: the same for each data file `names` in `folder` (names resolved without
// regard to case), each under its update lock so no save of it runs meanwhile.
void RemoveInterruptedSaves(const std::filesystem::path& folder,
                            std::initializer_list<std::string_view> names) noexcept;

// At a program's start: removes what interrupted saves left in `folder` of the files whose
// names `owned` accepts (files a program makes by the hundred, such as thumbnails, that have
// no update lock). Temporary files of a save still running, and files of any other name, stay.
void RemoveInterruptedSavesWhere(const std::filesystem::path& folder,
                                 const std::function<bool(std::string_view name)>& owned) noexcept;

} // namespace platform::files
