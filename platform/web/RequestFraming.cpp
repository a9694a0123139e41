#include "web/RequestFraming.h"

#include "text/CaseFold.h"
#include "web/Dispatcher.h"

#include <string>
#include <string_view>

namespace platform::web {

namespace {

// What a request head says about where its body ends.
struct Framing {
    int lengths = 0;
    bool differingLengths = false;
    std::string length;
    int codings = 0;
    std::string coding;
    bool malformedName = false;  // a space before the colon, or a fold into a length or coding
};

// Whether `name` is `header` with more after it. The library joins a line folded onto the next
// to the header's name ("Content-Length: 4", " 0" comes as "Content-Length0: 4"), where a
// reader that unfolds as the standard says sees a length or a coding.
bool FoldedInto(std::string_view name, std::string_view header) {
    return name.size() > header.size() && platform::text::StartsWithIgnoreCase(name, header);
}

MHD_Result NoteFraming(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto& framing = *static_cast<Framing*>(cls);
    const std::string_view name(key != nullptr ? key : "");
    const std::string text(value != nullptr ? value : "");
    if (name.find_first_of(" \t") != std::string_view::npos ||
        FoldedInto(name, MHD_HTTP_HEADER_CONTENT_LENGTH) ||
        FoldedInto(name, MHD_HTTP_HEADER_TRANSFER_ENCODING))
        framing.malformedName = true;
    if (platform::text::EqualsIgnoreCase(name, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        framing.differingLengths |= framing.lengths > 0 && text != framing.length;
        framing.length = text;
        ++framing.lengths;
    } else if (platform::text::EqualsIgnoreCase(name, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
        framing.coding = text;
        ++framing.codings;
    }
    return MHD_YES;
}

WebResponse ClosingPage(int status, const std::string& title, const std::string& text) {
    WebResponse response = MessagePage(status, title, text);
    response.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
    return response;
}

} // namespace

std::optional<WebResponse> AmbiguousFraming(MHD_Connection& connection) {
    Framing framing;
    MHD_get_connection_values(&connection, MHD_HEADER_KIND, NoteFraming, &framing);
    if (framing.malformedName || framing.differingLengths || framing.codings > 1 ||
        (framing.codings > 0 && framing.lengths > 0))
        return ClosingPage(400, "Bad request", "The request's length is not plain.");
    // Only chunked is decoded; with any other coding the body would run to the connection's end.
    if (framing.codings > 0 && !platform::text::EqualsIgnoreCase(framing.coding, "chunked"))
        return ClosingPage(501, "Not implemented", "The request's transfer coding is not supported.");
    return std::nullopt;
}

} // namespace platform::web
