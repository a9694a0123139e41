#include "web/FileCaching.h"

#include "web/HttpDate.h"

#include <cstdio>

namespace platform::web {

namespace {

// Kept, but checked against the server on every use, and never by a shared cache.
constexpr const char* kSessionFileCaching = "private, no-cache";

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// If-None-Match compares weakly: "W/" marks nothing that matters for a whole-file answer.
bool AnyTagMatches(std::string_view list, const std::string& entityTag) {
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view tag = Trimmed(list.substr(start, end - start));
        start = end + 1;
        if (tag == "*")
            return true;
        if (tag.substr(0, 2) == "W/")
            tag.remove_prefix(2);
        if (tag == entityTag)
            return true;
    }
    return false;
}

// `value` in lower-case hexadecimal, appended.
void AppendHex(std::string& out, unsigned long long value) {
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        out += digits[--count];
}

} // namespace

FileValidators ValidatorsOf(const StaticFile& file, std::time_t now) {
    // "inode-size-seconds.nanoseconds" in hexadecimal, quoted.
    std::string tag;
    tag.reserve(48);
    tag += '"';
    AppendHex(tag, file.inode);
    tag += '-';
    AppendHex(tag, file.size);
    tag += '-';
    AppendHex(tag, static_cast<unsigned long long>(file.modified.tv_sec));
    tag += '.';
    AppendHex(tag, static_cast<unsigned long long>(file.modified.tv_nsec));
    tag += '"';
    FileValidators validators{std::move(tag), std::nullopt};
    if (file.modified.tv_sec < now)
        validators.lastModified = file.modified.tv_sec;
    return validators;
}

bool IsNotModified(const WebRequest& request, const FileValidators& validators) {
    // With both conditions, the tag alone decides: it is the finer of the two.
    if (!request.ifNoneMatch.empty())
        return AnyTagMatches(request.ifNoneMatch, validators.entityTag);
    if (request.ifModifiedSince.empty() || !validators.lastModified)
        return false;
    const auto since = ParseHttpDate(request.ifModifiedSince);
    return since && *validators.lastModified <= *since;
}

void AddCachingHeaders(WebResponse& response, const FileValidators& validators, FileAudience audience) {
    response.headers.emplace_back("ETag", validators.entityTag);
    if (validators.lastModified)
        response.headers.emplace_back("Last-Modified", FormatHttpDate(*validators.lastModified));
    response.headers.emplace_back(
        "Cache-Control", audience == FileAudience::Anyone ? kSharedFileCaching : kSessionFileCaching);
}

} // namespace platform::web
