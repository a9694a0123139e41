#include "UserPlaylists.h"

#include "files/ReadFile.h"
#include "files/PathNames.h"
#include "text/Encoding.h"

#include <filesystem>
#include <string_view>

std::vector<std::string> SplitListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

TUserPlaylists::TUserPlaylists(std::string ListFile) : FListFile(std::move(ListFile)) {
    LoadList();
}

void TUserPlaylists::LoadList() {
    const auto path = platform::files::ResolveNoCase(FListFile);
    if (!std::filesystem::exists(path))
        return;
    const auto text = platform::text::DecodeText(platform::files::ReadFileBytes(path));
    for (auto& line : SplitListLines(text))
        FItems.push_back({platform::files::StoredFileName(line), TUPlayList{std::move(line)}});
}

std::string TUserPlaylists::GetSelectedPath() const {
    if (FSelectedIndex < 0 || static_cast<std::size_t>(FSelectedIndex) >= FItems.size())
        return {};
    return FItems[static_cast<std::size_t>(FSelectedIndex)].Object.FFileName;
}
