#include "MmshRequest.h"

#include "text/CaseFold.h"


namespace platform::media {
namespace {

constexpr std::size_t kLongestMethod = 16;

bool IsMethodChar(char c) noexcept { return c >= 'A' && c <= 'Z'; }

// True while the first bytes can still become "METHOD SP"; false once they cannot.
bool CouldBeRequestLine(std::string_view received) noexcept {
    // "GE" may still grow into a method and "GET " is accepted. "get ", " GET" and 17 capital
    // letters without a space are refused.
    for (std::size_t i = 0; i < received.size() && i <= kLongestMethod; ++i) {
        if (received[i] == ' ')
            return i > 0;
        if (!IsMethodChar(received[i]))
            return false;
    }
    // Up to 16 letters with no space yet can still become a method.
    return received.size() <= kLongestMethod;
}

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Dropping a trailing '\r' makes CRLF lines trim the same as bare LF lines.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Pragma values are comma-separated directives and players send several Pragma lines; a line
// that runs into the next header (as one player writes its last one) is still read up to there.
bool PragmaAsksToPlay(std::string_view value) noexcept {
    while (!value.empty()) {
        const auto comma = value.find(',');
        auto directive = Trim(value.substr(0, comma));
        if (platform::text::StartsWithIgnoreCase(directive, "xPlayStrm=")) {
            directive.remove_prefix(10);
            // The first xPlayStrm directive alone decides: "xPlayStrm=0, xPlayStrm=1" gives false.
            return Trim(directive) == "1";
        }
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

struct HeaderFacts {
    bool play = false;
    bool windowsMediaClient = false;
};

HeaderFacts ReadHeaders(std::string_view lines) noexcept {
    HeaderFacts facts;
    while (!lines.empty()) {
        const auto end = lines.find('\n');
        const auto line = Trim(lines.substr(0, end));
        // A last line without '\n' takes the rest of the text.
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const auto colon = line.find(':');
        // A line with no colon is not a header and is skipped.
        if (colon == std::string_view::npos)
            continue;
        const auto name = Trim(line.substr(0, colon));
        const auto value = Trim(line.substr(colon + 1));
        if (platform::text::EqualsIgnoreCase(name, "Pragma")) {
            if (PragmaAsksToPlay(value))
                facts.play = true;
            if (value.find("xClientGUID") != std::string_view::npos)
                facts.windowsMediaClient = true;
        } else if (platform::text::EqualsIgnoreCase(name, "User-Agent")) {
            if (platform::text::StartsWithIgnoreCase(value, "NSPlayer") || platform::text::StartsWithIgnoreCase(value, "NSServer") ||
                platform::text::StartsWithIgnoreCase(value, "Windows-Media-Player"))
                facts.windowsMediaClient = true;
        }
    }
    return facts;
}

MmshRequestKind KindOf(std::string_view method, const HeaderFacts& facts) noexcept {
    if (method == "POST")
        return MmshRequestKind::Post;
    if (method != "GET")
        return MmshRequestKind::Other;
    if (!facts.windowsMediaClient)
        return MmshRequestKind::PlainAsf;
    return facts.play ? MmshRequestKind::Play : MmshRequestKind::Describe;
}

} // namespace

MmshParseResult ParseMmshRequest(std::string_view received) noexcept {
    MmshParseResult result;
    if (!CouldBeRequestLine(received)) {
        result.state = MmshParseState::NotHttp;
        return result;
    }
    auto end = received.find("\r\n\r\n");
    std::size_t terminator = 4;
    // The earlier terminator wins. With no CRLF pair, `end` is npos, so any "\n\n" is earlier.
    if (const auto bare = received.find("\n\n"); bare != std::string_view::npos && bare < end) {
        end = bare;
        terminator = 2;
    }
    if (end == std::string_view::npos) {
        // An unfinished header is refused only once it passes the limit; until then the caller
        // waits for more.
        if (received.size() > kMaxMmshRequestBytes)
            result.state = MmshParseState::NotHttp;
        return result;
    }
    const auto head = received.substr(0, end);
    const auto lineEnd = head.find('\n');
    const auto requestLine = Trim(head.substr(0, lineEnd));
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    const auto version = requestLine.substr(lastSpace + 1);
    // The request line needs two separate spaces and a last word starting with "HTTP/", so "GET /"
    // is refused.
    if (firstSpace == lastSpace || !platform::text::StartsWithIgnoreCase(version, "HTTP/")) {
        result.state = MmshParseState::NotHttp;
        return result;
    }
    auto& request = result.request;
    request.method = std::string(requestLine.substr(0, firstSpace));
    // The target is everything between the first and last space, trimmed, so it may itself contain
    // spaces.
    request.target = std::string(Trim(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1)));
    request.version = std::string(version);
    const auto facts = ReadHeaders(lineEnd == std::string_view::npos ? std::string_view{}
                                                                      : head.substr(lineEnd + 1));
    request.kind = KindOf(request.method, facts);
    // Includes the terminator: "GET / HTTP/1.0\r\n\r\n" has end 14, so headerBytes is 18.
    request.headerBytes = end + terminator;
    result.state = MmshParseState::Complete;
    return result;
}

} // namespace platform::media
