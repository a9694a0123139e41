#pragma once
// The rows of the playlist editor without its window: the entries' full paths in list order,
// and what adding, removing, moving, dragging and sorting do to them. The window shows the
// rows, passes its selection in and writes the playlist after each change.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The editor's columns.
inline constexpr int kNumberColumn = 0; // "#"
inline constexpr int kFileColumn = 1;   // "File"
inline constexpr int kPathColumn = 2;   // "Path"

// The column last sorted and its direction. Every editor of one program run shares it, so a
// later editor continues from the last sort.
struct PlaylistSortState {
    int SortColumn = 0;
    bool SortDescending = false;
};

class PlaylistRows {
public:
    const std::vector<std::string>& Paths() const noexcept { return FPaths; }
    std::size_t Count() const noexcept { return FPaths.size(); }
    bool Empty() const noexcept { return FPaths.empty(); }
    // The file-name part of the row's path, as the "File" column shows it.
    std::string FileName(std::size_t row) const;

    void Append(const std::vector<std::string>& paths);
    // Removes the rows whose flag is set (`selected` has one flag per row).
    void Remove(const std::vector<bool>& selected);

    // Swaps the row with the one above (below); the row's new index, or nothing at the top
    // (bottom) or out of range.
    std::optional<std::size_t> MoveUp(std::size_t row);
    std::optional<std::size_t> MoveDown(std::size_t row);

    // A drop on `target` (nothing: the blank area under the rows): while a row is selected,
    // the first selected row is copied in at the target's position and taken out of its own,
    // the copy unselected. Rows dragged upwards end before the target in reverse order, rows
    // dragged downwards before it in their order. False when nothing moved.
    bool Drop(std::vector<bool> selected, std::optional<std::size_t> target);

    // A click on a column title: "#" does nothing (false); "File" or "Path" sorts by it
    // ignoring case, reversing the direction when it is the column sorted last.
    bool SortByColumn(int column, PlaylistSortState& state);

private:
    std::vector<std::string> FPaths;
};

// The media files of a folder as "Add Folder" finds them: for each mask of the kind's file
// types in order, the entries matching it (in the subfolders too when asked), all sorted by
// full path ignoring case. A file matching two masks is listed twice.
std::vector<std::string> ListFolderMedia(const std::string& folder, bool inSubFolders,
                                         const std::string& fileMask);
