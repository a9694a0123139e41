#include "files/PathNames.h"

#include "text/CaseFold.h"

#include <algorithm>
#include <vector>

namespace platform::files {

std::string ToSlashes(std::string_view stored) {
    std::string out(stored);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string StoredFileName(std::string_view stored) {
    const auto slash = stored.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? stored : stored.substr(slash + 1));
}

namespace {

// The entry of `folder` named `name` ignoring case: an exact match wins, else the first in
// name order; empty when nothing matches.
std::string MatchInFolder(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::symlink_status(folder / name, ec).type() !=
        std::filesystem::file_type::not_found && !ec)
        return name;
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto candidate = it->path().filename().string();
        if (text::EqualsIgnoreCase(candidate, name))
            matches.push_back(std::move(candidate));
    }
    if (matches.empty())
        return {};
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

std::filesystem::path ResolveNoCase(const std::filesystem::path& path) {
    std::filesystem::path resolved = path.root_path();
    bool missing = false;
    for (const auto& component : path.relative_path()) {
        const auto name = component.string();
        if (missing || name.empty() || name == "." || name == "..") {
            resolved /= component;
            continue;
        }
        const auto folder = resolved.empty() ? std::filesystem::path(".") : resolved;
        const auto match = MatchInFolder(folder, name);
        if (match.empty()) {
            // Nothing further down can exist: keep the caller's spelling from here on.
            missing = true;
            resolved /= component;
        } else {
            resolved /= match;
        }
    }
    return resolved;
}

bool ExistsNoCase(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(ResolveNoCase(path), ec);
}

} // namespace platform::files
