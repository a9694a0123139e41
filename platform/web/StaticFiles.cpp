#include "web/StaticFiles.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <map>

namespace platform::web {

namespace {

constexpr std::string_view kPrefix = "/files/";

bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    auto f = folder.begin();
    auto c = candidate.begin();
    for (; f != folder.end(); ++f, ++c) {
        if (f->empty())
            continue;  // a trailing separator of the folder
        if (c == candidate.end() || *f != *c)
            return false;
    }
    return true;
}

} // namespace

bool IsFilesPath(std::string_view path) noexcept {
    return platform::text::StartsWithIgnoreCase(path, kPrefix);
}

std::optional<StaticFile> ResolveStaticFile(const std::filesystem::path& folder,
                                            std::string_view decodedPath) {
    if (!IsFilesPath(decodedPath) || decodedPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string rest = platform::files::ToSlashes(decodedPath.substr(kPrefix.size()));
    std::filesystem::path relative;
    std::string relativeName;
    std::size_t start = 0;
    while (start <= rest.size()) {
        auto end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // ".." never climbs, and a drive-letter form ("C:") names nothing here.
        if (part == ".." || part.find(':') != std::string::npos)
            return std::nullopt;
        relative /= part;
        relativeName += (relativeName.empty() ? "" : "/") + part;
    }
    if (relativeName.empty())
        return std::nullopt;

    std::error_code ec;
    const auto root = std::filesystem::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    const auto resolved = platform::files::ResolveNoCase(root / relative);
    // Links are followed to their target, which must still lie inside the folder.
    const auto target = std::filesystem::canonical(resolved, ec);
    if (ec || !IsInside(root, target) || !std::filesystem::is_regular_file(target, ec))
        return std::nullopt;
    return StaticFile{target, std::filesystem::relative(target, root, ec).generic_string()};
}

std::string ContentTypeFor(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".htm", "text/html"},                 {".html", "text/html"},
        {".gif", "image/gif"},                 {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},               {".bmp", "image/bmp"},
        {".png", "image/png"},                 {".js", "text/javascript"},
        {".css", "text/css"},                  {".txt", "text/plain"},               
        {".ico", "image/x-icon"},              {".xml", "text/xml"},
        {".wml", "text/vnd.wap.wml"},
    };
    const auto found = types.find(platform::text::FoldCase(file.extension().string()));
    return found == types.end() ? "application/octet-stream" : found->second;
}

} // namespace platform::web
