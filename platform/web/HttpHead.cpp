#include "web/HttpHead.h"

#include "web/ListenerLimits.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace platform::web {

namespace {

// Room past the head limit for its line ends and the request line, so that a head a little
// over the limit is still read whole and answered by RefuseHead with its exact reason.
constexpr std::size_t kHeadSlack = 4096;

// What each byte may be in a head: a token character (names, methods), and any text but a
// control character (tab aside).
enum : unsigned char { kText = 1, kToken = 2 };

constexpr std::array<unsigned char, 256> MakeByteKinds() {
    std::array<unsigned char, 256> kinds{};
    constexpr std::string_view separators = "\"(),/:;<=>?@[\\]{}";
    for (unsigned c = 0; c < 256; ++c) {
        if ((c >= 32 && c != 127) || c == '\t')
            kinds[c] |= kText;
        if (c > 32 && c < 127 && separators.find(static_cast<char>(c)) == std::string_view::npos)
            kinds[c] |= kToken;
    }
    return kinds;
}

constexpr std::array<unsigned char, 256> kByteKinds = MakeByteKinds();

constexpr bool IsTokenChar(unsigned char c) noexcept {
    return (kByteKinds[c] & kToken) != 0;
}

// A line's bytes hold no control character but the tab.
bool PlainText(std::string_view line) noexcept {
    unsigned char all = kText;
    for (const char c : line)
        all &= kByteKinds[static_cast<unsigned char>(c)];
    return all != 0;
}


// The next line of `bytes` from `at`, without its end; false when no line end has arrived.
bool NextLine(std::string_view bytes, std::size_t& at, std::string_view& line) noexcept {
    const auto end = bytes.find('\n', at);
    if (end == std::string_view::npos)
        return false;
    line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    at = end + 1;
    return true;
}

// A target's bytes: any but a control character, a space or DEL (bytes past ASCII are let
// through, as sent by older clients; the target's reader decodes them).
bool PlainTarget(std::string_view target) noexcept {
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte == 127)
            return false;
    }
    return true;
}

constexpr bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

HeadScan::Outcome ParseRequestLine(std::string_view line, RequestHead& head) noexcept {
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return HeadScan::Outcome::Malformed;
    head.method = line.substr(0, first);
    head.target = line.substr(first + 1, second - first - 1);
    head.version = line.substr(second + 1);
    if (head.method.empty() || head.target.empty() || !PlainText(line) || !PlainTarget(head.target))
        return HeadScan::Outcome::Malformed;
    for (const char c : head.method)
        if (!IsTokenChar(static_cast<unsigned char>(c)))
            return HeadScan::Outcome::Malformed;
    // "HTTP/" DIGIT "." DIGIT
    if (head.version.size() != 8 || head.version.substr(0, 5) != "HTTP/" || !IsDigit(head.version[5]) ||
        head.version[6] != '.' || !IsDigit(head.version[7]))
        return HeadScan::Outcome::Malformed;
    if (head.version[5] != '1')
        return HeadScan::Outcome::BadVersion;
    // A higher minor version speaks at least what 1.1 does, and is answered as 1.1.
    if (head.version[7] != '0')
        head.version = "HTTP/1.1";
    return HeadScan::Outcome::Complete;
}

// A name of token characters, with nothing after it but spaces before the colon.
bool PlainName(std::string_view name) noexcept {
    std::size_t at = 0;
    while (at < name.size() && IsTokenChar(static_cast<unsigned char>(name[at])))
        ++at;
    if (at == 0)
        return false;
    for (; at < name.size(); ++at)
        if (name[at] != ' ' && name[at] != '\t')
            return false;
    return true;
}

// A "name: value" line; a space before the colon stays in the name, for RefuseHead to refuse.
// Names are plain ASCII tokens, so no reader can take one for another by folding its case.
bool ParseField(std::string_view line, RequestHead& head) {
    if (line.front() == ' ' || line.front() == '\t' || !PlainText(line))
        return false;  // a fold, or a control character
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !PlainName(line.substr(0, colon)))
        return false;
    head.fields.emplace_back(line.substr(0, colon), TrimSpaces(line.substr(colon + 1)));
    return true;
}

} // namespace

std::string OriginForm(std::string_view target) {
    const auto authority = TargetAuthority(target);
    if (!authority)
        return std::string(target);
    const auto rest = target.substr(static_cast<std::size_t>(authority->data() + authority->size() - target.data()));
    return rest.empty() || rest.front() == '?' ? "/" + std::string(rest) : std::string(rest);
}

std::optional<std::string_view> TargetAuthority(std::string_view target) noexcept {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() >= scheme.size() && EqualsAsciiIgnoreCase(target.substr(0, scheme.size()), scheme)) {
            const auto rest = target.substr(scheme.size());
            return rest.substr(0, rest.find_first_of("/?"));
        }
    }
    return std::nullopt;
}

std::string_view TrimSpaces(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) noexcept {
    const auto lower = [](char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

HeadScan ScanHead(std::string_view bytes, std::size_t searchFrom) {
    HeadScan scan;
    std::size_t at = 0;
    std::string_view line;
    // Empty lines before the request line (a client's stray line end after a body).
    do {
        if (!NextLine(bytes, at, line)) {
            // What has come is the request line, still without its end.
            scan.outcome = bytes.size() - at > kMaxRequestLineBytes ? HeadScan::Outcome::LongTarget
                                                                    : HeadScan::Outcome::Incomplete;
            return scan;
        }
    } while (line.empty() && at <= 64);
    if (line.empty())
        return {HeadScan::Outcome::Malformed, 0, {}};
    if (line.size() > kMaxRequestLineBytes)
        return {HeadScan::Outcome::LongTarget, 0, {}};
    // The rest must be whole before anything is parsed: a head is judged once.
    const std::size_t from = std::max(at - 1, searchFrom);
    const auto blank = bytes.find("\n\r\n", from);
    const auto bare = bytes.find("\n\n", from);
    const auto end = std::min(blank == std::string_view::npos ? blank : blank + 3,
                              bare == std::string_view::npos ? bare : bare + 2);
    if (end == std::string_view::npos) {
        scan.outcome = bytes.size() > kMaxHeadBytes + kHeadSlack ? HeadScan::Outcome::TooLarge
                                                                 : HeadScan::Outcome::Incomplete;
        return scan;
    }
    if (end > kMaxHeadBytes + kHeadSlack)
        return {HeadScan::Outcome::TooLarge, 0, {}};
    // From here the head's extent is known, whatever is wrong with it.
    scan.length = end;
    scan.outcome = ParseRequestLine(line, scan.head);
    if (scan.outcome != HeadScan::Outcome::Complete)
        return scan;
    while (NextLine(bytes, at, line) && !line.empty()) {
        if (!ParseField(line, scan.head)) {
            scan.outcome = HeadScan::Outcome::Malformed;
            return scan;
        }
    }
    return scan;
}

} // namespace platform::web
