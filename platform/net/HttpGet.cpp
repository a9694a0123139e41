#include "net/HttpGet.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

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

// Ends the client's exchange once `limit` has passed, from a thread of its own: the library's
// time-outs are per read, and a server that trickles meets none of them.
class ExchangeDeadline {
public:
    ExchangeDeadline(httplib::Client& client, std::chrono::milliseconds limit)
        : thread_([this, &client, limit] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, limit, [this] { return done_; })) {
                  expired_ = true;
                  client.stop();
              }
          }) {}
    ~ExchangeDeadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    bool Expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool expired_ = false;
    std::thread thread_;  // last: it starts once the rest is ready
};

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
        std::string body;
        const auto keep = [&](const char* data, std::size_t size) {
            if (size > options.maxBodyBytes - body.size())
                return false;  // ends the exchange: no result
            body.append(data, size);
            return true;
        };
        ExchangeDeadline deadline(client, options.totalTimeout);
        const auto response = client.Get(split->path, headers, keep);
        if (!response || deadline.Expired())
            return std::nullopt;
        return HttpGetResult{response->status, std::move(body)};
    } catch (const std::exception&) {
        // httplib throws for an address it cannot parse (for example a bad scheme).
        return std::nullopt;
    }
}

} // namespace platform::net
