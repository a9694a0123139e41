/*
 * Sends one query line to a WHOIS server and collects its answer until the server closes or the
 * size cap is reached. A single deadline, started once the connection is made, covers the send and
 * every read.
 */
#include "net/Whois.h"

#include "net/TcpConnection.h"
#include "text/Encoding.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace platform::net {

namespace {

struct ServerAddress {
    std::string host;
    unsigned short port = kWhoisPort;
};

// "host" or "host:port"; an address with more than one ":" (IPv6) is a host on its own.
ServerAddress SplitServer(std::string_view server) {
    const auto colon = server.rfind(':');
    // "host:4343" splits into host and port 4343; "host" and "::1" are kept whole with port 43.
    if (colon == std::string_view::npos || server.find(':') != colon)
        return {std::string(server)};
    const auto digits = server.substr(colon + 1);
    unsigned short port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Rejects "host:", "host:43x", "host:0" and ports above 65535.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port == 0)
        throw std::runtime_error("Not a valid WHOIS server: " + std::string(server));
    return {std::string(server.substr(0, colon)), port};
}

} // namespace

std::string WhoisQueryLine(std::string_view query) {
    std::string line(query);
    // CR and LF are removed, not replaced, so "a\r\nb" is sent as "ab".
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
               line.end());
    return line;
}

std::string WhoisQuery(std::string_view server, std::string_view query, const WhoisOptions& options) {
    const ServerAddress address = SplitServer(server);
    if (address.host.empty())
        throw std::runtime_error("No WHOIS server chosen");
    TcpConnection connection(address.host, address.port, options.connectTimeout);
    const auto deadline = TcpConnection::Clock::now() + options.readTimeout;
    connection.SendAll(WhoisQueryLine(query) + "\r\n", deadline);
    std::string answer;
    while (answer.size() < options.maxAnswerBytes) {
        // Reads at most 64 KiB at a time and never past the cap: with 1,040,000 of 1,048,576 bytes
        // held, room is 8,576.
        const std::size_t room = std::min<std::size_t>(64 * 1024, options.maxAnswerBytes - answer.size());
        if (connection.Receive(answer, room, deadline) == 0)
            break;
    }
    // A cut answer may end inside a character; the decoder reads such bytes one by one.
    return text::DecodeText(answer);
}

} // namespace platform::net
