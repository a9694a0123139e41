#include "net/HttpGet.h"

#include <httplib.h>

namespace platform::net {
namespace {

struct SplitUrl {
    std::string origin; // scheme://host[:port]
    std::string path;   // from the first "/" on, at least "/"
};

std::optional<SplitUrl> Split(std::string_view url) {
    std::string text(url);
    if (text.find("://") == std::string::npos)
        text = "http://" + text;
    const auto hostStart = text.find("://") + 3;
    const auto pathStart = text.find_first_of("/?#", hostStart);
    SplitUrl split;
    split.origin = text.substr(0, pathStart);
    split.path = pathStart == std::string::npos ? "/" : text.substr(pathStart);
    if (split.path.front() != '/')
        split.path.insert(0, "/");
    if (split.origin.size() <= hostStart)
        return std::nullopt;
    return split;
}

} // namespace

std::optional<HttpGetResult> HttpGet(std::string_view url, const HttpGetOptions& options) {
    const auto split = Split(url);
    if (!split)
        return std::nullopt;
    try {
        httplib::Client client(split->origin);
        if (!client.is_valid())
            return std::nullopt;
        client.set_follow_location(true);
        client.set_decompress(true);
        client.set_connection_timeout(options.connectTimeout);
        client.set_read_timeout(options.readTimeout);
        client.set_write_timeout(options.readTimeout);
        const httplib::Headers headers{{"Accept-Encoding", "gzip, deflate"}};
        auto response = client.Get(split->path, headers);
        if (!response)
            return std::nullopt;
        return HttpGetResult{response->status, std::move(response->body)};
    } catch (const std::exception&) {
        // httplib throws for an address it cannot parse (for example a bad scheme).
        return std::nullopt;
    }
}

} // namespace platform::net
