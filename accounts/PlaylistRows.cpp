/*
 * Implements the editor's row operations on FPaths, a plain vector of full paths in list order,
 * and the folder scan behind Add Folder. Each operation takes the window's selection as one flag
 * per row and reports whether anything changed, so the window can skip redrawing and writing.
 * SortByColumn reads and updates a PlaylistSortState passed in by the caller.
 */
#include "PlaylistRows.h"

#include "FindFile.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <algorithm>

std::string PlaylistRows::FileName(std::size_t row) const {
    // at() throws std::out_of_range for a row past the end.
    return platform::files::StoredFileName(FPaths.at(row));
}

void PlaylistRows::Append(const std::vector<std::string>& paths) {
    FPaths.insert(FPaths.end(), paths.begin(), paths.end());
}

void PlaylistRows::Remove(const std::vector<bool>& selected) {
    std::vector<std::string> kept;
    kept.reserve(FPaths.size());
    for (std::size_t row = 0; row < FPaths.size(); ++row)
        if (row >= selected.size() || !selected[row])
            kept.push_back(std::move(FPaths[row]));
    FPaths = std::move(kept);
}

std::optional<std::size_t> PlaylistRows::MoveUp(std::size_t row) {
    if (row == 0 || row >= FPaths.size())
        return std::nullopt;
    std::swap(FPaths[row], FPaths[row - 1]);
    return row - 1;
}

std::optional<std::size_t> PlaylistRows::MoveDown(std::size_t row) {
    // This rejects the last row and any row past the end; with three rows, MoveDown(2) gives
    // nothing.
    if (row + 1 >= FPaths.size())
        return std::nullopt;
    std::swap(FPaths[row], FPaths[row + 1]);
    return row + 1;
}

bool PlaylistRows::Drop(std::vector<bool> selected, std::optional<std::size_t> target) {
    if (!target || *target >= FPaths.size())
        return false;
    // Missing flags are padded with false so that flags and paths stay the same length while they
    // are shifted together.
    selected.resize(FPaths.size(), false);
    const std::vector<std::string> before = FPaths;
    // Each pass turns one selected row into an unselected copy at the target and erases the
    // original, so the loop ends. Rows a b c d with b and d selected and target 0 give b a c d,
    // then d b a c.
    for (;;) {
        const auto first = std::find(selected.begin(), selected.end(), true);
        if (first == selected.end())
            break;
        auto source = static_cast<std::size_t>(first - selected.begin());
        const std::size_t at = *target;
        FPaths.insert(FPaths.begin() + static_cast<std::ptrdiff_t>(at), FPaths[source]);
        selected.insert(selected.begin() + static_cast<std::ptrdiff_t>(at), false);
        // When the source lies at or after the target, the insertion shifted it down by one.
        if (source >= at)
            ++source;
        FPaths.erase(FPaths.begin() + static_cast<std::ptrdiff_t>(source));
        selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(source));
    }
    // The result is compared with the old order because some drops change nothing. Rows a b c with
    // a selected dropped on row 1 stay a b c.
    return FPaths != before;
}

bool PlaylistRows::SortByColumn(int column, PlaylistSortState& state) {
    if (column != kFileColumn && column != kPathColumn)
        return false;
    // The first click on a column sorts ascending; a second click on the same column switches to
    // descending. The state starts at column 0, which never sorts, so the first sort is always
    // ascending.
    state.SortDescending = column == state.SortColumn ? !state.SortDescending : false;
    state.SortColumn = column;
    const bool descending = state.SortDescending;
    auto key = [column](const std::string& path) {
        return column == kFileColumn ? platform::files::StoredFileName(path) : path;
    };
    // The sort is stable, so paths with equal keys keep their current relative order.
    std::stable_sort(FPaths.begin(), FPaths.end(), [&](const std::string& a, const std::string& b) {
        const int order = platform::text::CompareIgnoreCase(key(a), key(b));
        return descending ? order > 0 : order < 0;
    });
    return true;
}

std::vector<std::string> ListFolderMedia(const std::string& folder, bool inSubFolders,
                                         const std::string& fileMask) {
    std::error_code error;
    // A path that is not a directory, or cannot be checked, yields no files.
    if (!std::filesystem::is_directory(folder, error))
        return {};
    TFindFile scanner;
    scanner.InSubFolders = inSubFolders;
    scanner.SetPath(folder.ends_with('/') ? folder : folder + "/");
    std::vector<std::string> found;
    std::string_view masks = fileMask;
    // The mask is split on ';' and empty pieces are skipped. "*.mp3;;*.wav" runs two scans, and
    // each scan's results are added in turn.
    while (!masks.empty()) {
        const auto end = masks.find(';');
        const auto mask = masks.substr(0, end);
        masks = end == std::string_view::npos ? std::string_view{} : masks.substr(end + 1);
        if (mask.empty())
            continue;
        scanner.FileMask = std::string(mask);
        const auto& listed = scanner.ListFiles();
        found.insert(found.end(), listed.begin(), listed.end());
    }
    // The sort is stable, so entries equal when case is ignored stay in the order the masks found
    // them.
    std::stable_sort(found.begin(), found.end(), platform::text::LessIgnoreCase{});
    return found;
}
