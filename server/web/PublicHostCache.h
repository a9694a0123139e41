#pragma once
// The server's public address as new web sessions learn it. Finding it means an outbound
// request that can take seconds, and every new session asks; so at most one lookup runs at a
// time and its answer serves the sessions that start within `reuse` of it. A session arriving
// while a lookup runs takes the previous answer when there is one, else waits for this one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class PublicHostCache {
public:
    using Lookup = std::function<std::string()>;

    explicit PublicHostCache(Lookup lookup, std::chrono::seconds reuse = std::chrono::seconds(60));

    // The public host; a lookup that throws counts as an empty answer.
    std::string Get();

private:
    using Clock = std::chrono::steady_clock;

    Lookup lookup_;
    std::chrono::seconds reuse_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool inFlight_ = false;
    std::optional<std::string> answer_;
    Clock::time_point answeredAt_{};
};
