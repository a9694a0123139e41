#include "web/RequestFraming.h"

#include "text/CaseFold.h"
#include "web/Dispatcher.h"
#include "web/HttpHead.h"
#include "web/ListenerLimits.h"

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
    bool malformedName = false;  // a space before the colon, or a fold into a length or coding
};

// Whether `name` is `header` with more after it. The library joins a line folded onto the next
// to the header's name ("Content-Length: 4", " 0" comes as "Content-Length0: 4"), where a
// reader that unfolds as the standard says sees a length or a coding.
bool FoldedInto(std::string_view name, std::string_view header) {
    return name.size() > header.size() && platform::text::StartsWithIgnoreCase(name, header);
}

Framing FramingOf(const RequestHead& head) {
    Framing framing;
    for (const auto& [name, value] : head.fields) {
        if (name.find_first_of(" \t") != std::string_view::npos || FoldedInto(name, kContentLength) ||
            FoldedInto(name, kTransferEncoding))
            framing.malformedName = true;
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

bool NamesHost(const RequestHead& head) {
    for (const auto& field : head.fields)
        if (EqualsAsciiIgnoreCase(field.first, "Host"))
            return true;
    return false;
}

} // namespace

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
    if (platform::text::EqualsIgnoreCase(head.version, "HTTP/1.1") && !NamesHost(head))
        return ClosingPage(400, "Bad request", "The request does not name its host.");
    const Framing framing = FramingOf(head);
    if (framing.malformedName || framing.differingLengths || framing.codings > 1 ||
        (framing.codings > 0 && framing.lengths > 0))
        return ClosingPage(400, "Bad request", "The request's length is not plain.");
    // Only chunked is decoded; with any other coding the body would run to the connection's end.
    if (framing.codings > 0 && !EqualsAsciiIgnoreCase(framing.coding, "chunked"))
        return ClosingPage(501, "Not implemented", "The request's transfer coding is not supported.");
    return std::nullopt;
}

} // namespace platform::web
