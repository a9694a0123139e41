#include "web/RequestFraming.h"

#include "web/Dispatcher.h"
#include "web/HttpHead.h"
#include "web/ListenerLimits.h"

#include <charconv>
#include <string>

namespace platform::web {

namespace {

constexpr std::string_view kContentLength = "Content-Length";
constexpr std::string_view kTransferEncoding = "Transfer-Encoding";

// What a request head says about where its body ends.
struct Framing {
    int lengths = 0;
    bool differingLengths = false;
    std::string_view length;
    int codings = 0;
    std::string_view coding;
    bool spaceInName = false;  // a space before the colon, which readers disagree on
};

Framing FramingOf(const RequestHead& head) {
    Framing framing;
    for (const auto& [name, value] : head.fields) {
        if (name.find_first_of(" \t") != std::string_view::npos)
            framing.spaceInName = true;
        if (EqualsAsciiIgnoreCase(name, kContentLength)) {
            framing.differingLengths |= framing.lengths > 0 && value != framing.length;
            framing.length = value;
            ++framing.lengths;
        } else if (EqualsAsciiIgnoreCase(name, kTransferEncoding)) {
            framing.coding = value;
            ++framing.codings;
        }
    }
    return framing;
}

// Whether the head names its host plainly: once at most (exactly once in HTTP/1.1), as a valid
// host, and as a valid host in an absolute-form target.
bool HostPlain(const RequestHead& head) {
    int hosts = 0;
    for (const auto& [name, value] : head.fields) {
        if (!EqualsAsciiIgnoreCase(name, "Host"))
            continue;
        if (++hosts > 1 || !IsValidHost(value))
            return false;
    }
    // An http URI must name a host (RFC 9110 4.2.1); a Host line may be empty.
    if (const auto authority = TargetAuthority(head.target);
        authority && (authority->empty() || authority->front() == ':' || !IsValidHost(*authority)))
        return false;
    return hosts == 1 || head.version == "HTTP/1.0";
}

constexpr bool IsHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A byte of a registered name or an IP literal: unreserved, sub-delims (or ":" in a literal).
bool HostByte(char c, bool literal) noexcept {
    constexpr std::string_view others = "-._~!$&'()*+,;=";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           others.find(c) != std::string_view::npos || (literal && c == ':');
}

} // namespace

bool IsValidHost(std::string_view value) noexcept {
    std::size_t at = 0;
    if (!value.empty() && value.front() == '[') {
        const auto close = value.find(']');
        if (close == std::string_view::npos || close == 1)
            return false;
        for (at = 1; at < close; ++at)
            if (!HostByte(value[at], true))
                return false;
        at = close + 1;
    } else {
        while (at < value.size() && value[at] != ':') {
            if (value[at] == '%') {
                if (at + 2 >= value.size() || !IsHexDigit(value[at + 1]) || !IsHexDigit(value[at + 2]))
                    return false;
                at += 3;
                continue;
            }
            if (!HostByte(value[at], false))
                return false;
            ++at;
        }
    }
    if (at == value.size())
        return true;
    if (value[at] != ':')
        return false;
    for (++at; at < value.size(); ++at)
        if (value[at] < '0' || value[at] > '9')
            return false;
    return true;
}

BodyFraming BodyFramingOf(const RequestHead& head) {
    BodyFraming framing;
    bool sawLength = false;  // RefuseHead has let through only lengths that are alike
    for (const auto& [name, value] : head.fields) {
        if (EqualsAsciiIgnoreCase(name, kTransferEncoding)) {
            framing.chunked = true;
        } else if (EqualsAsciiIgnoreCase(name, kContentLength) && !sawLength) {
            sawLength = true;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), framing.length);
            framing.lengthUnreadable = value.empty() || error != std::errc() || end != value.data() + value.size();
        }
    }
    return framing;
}

WebResponse ClosingPage(int status, const std::string& title, const std::string& text) {
    WebResponse response = MessagePage(status, title, text);
    response.headers.emplace_back("Connection", "close");
    return response;
}

std::size_t HeadBytes(const RequestHead& head) noexcept {
    std::size_t bytes = head.method.size() + 1 + head.target.size() + 1 + head.version.size() + 2;
    for (const auto& [name, value] : head.fields)
        bytes += name.size() + 2 + value.size() + 2;
    return bytes + 2;
}

std::optional<WebResponse> RefuseHead(const RequestHead& head) {
    if (head.fields.size() > kMaxHeaderLines)
        return ClosingPage(431, "Request header too large",
                           "The request carries more header lines than this server takes.");
    if (HeadBytes(head) > kMaxHeadBytes)
        return ClosingPage(431, "Request header too large",
                           "The request's header is larger than this server takes.");
    if (!HostPlain(head))
        return ClosingPage(400, "Bad request", "The request does not name its host plainly.");
    const Framing framing = FramingOf(head);
    // An HTTP/1.0 reader knows no codings: it would read the body as the rest of the connection.
    if (framing.codings > 0 && head.version == "HTTP/1.0")
        return ClosingPage(400, "Bad request", "An HTTP/1.0 request cannot carry a transfer coding.");
    if (framing.spaceInName || framing.differingLengths || framing.codings > 1 ||
        (framing.codings > 0 && framing.lengths > 0))
        return ClosingPage(400, "Bad request", "The request's length is not plain.");
    // Only chunked is decoded; with any other coding the body would run to the connection's end.
    if (framing.codings > 0 && !EqualsAsciiIgnoreCase(framing.coding, "chunked"))
        return ClosingPage(501, "Not implemented", "The request's transfer coding is not supported.");
    return std::nullopt;
}

} // namespace platform::web
