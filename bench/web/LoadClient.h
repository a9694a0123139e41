// A load generator of the wrk kind: keep-alive connections that each send one GET, read the
// whole answer and send the next, all driven by one epoll loop per thread so that the client
// costs the machine little next to the server it measures. Connections are spread over source
// addresses of their own, as a household's browsers and its neighbours' are.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct LoadFigures {
    double perSecond = 0;
    double p50 = 0, p90 = 0, p99 = 0;  // milliseconds
    std::uint64_t answers = 0;
    std::uint64_t failures = 0;        // answers that were not 200, and broken connections
    std::size_t bodyBytes = 0;         // of the last good answer
    double clientCpuSeconds = 0;       // what the client's own threads used
    double seconds = 0;                // how long the load ran
    // How busy the client kept its cores (1 is all of them all the time): well below 1, the
    // client waited for answers, so the server, not the client, set the rate.
    double ClientBusy(std::size_t cores) const {
        return cores > 0 && seconds > 0 ? clientCpuSeconds / (seconds * static_cast<double>(cores)) : 0.0;
    }
};

// What a connection sends next, in a conversation of several requests (a postback and the
// page it leads to): `request`, and whether the answer just read ended a round, which is what
// is timed and counted.
struct NextRequest {
    std::string request;
    bool roundDone = false;
};
// Given the connection's number (0 to connections - 1) and the whole answer just read (empty
// before the first request), the next request; nothing when the answer is not what was hoped
// for (a failure: the conversation starts again on a new connection).
using Conversation = std::function<std::optional<NextRequest>(int connection, std::string_view answer)>;

struct LoadPlan {
    int port = 0;
    std::string target;                // e.g. "/files/static.htm"
    int connections = 50;
    int threads = 2;
    std::vector<std::uint32_t> sourceAddresses;  // host order, e.g. 127.0.0.2; spread round robin
    std::chrono::milliseconds duration{3000};
    std::vector<int> cores;            // the client's threads run here; empty: anywhere
    Conversation conversation;         // when set, the requests come from here instead of GET target
};

// Runs `plan` against 127.0.0.1 and returns what it measured.
LoadFigures RunLoad(const LoadPlan& plan);

} // namespace bench
