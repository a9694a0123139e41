#pragma once
// Finding and parsing a request head in the bytes a connection has read. The head's parts are
// views into those bytes; what the head may be (sizes, Host, framing) is RefuseHead's to judge.

#include "web/RequestFraming.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

struct HeadScan {
    enum class Outcome {
        Incomplete,  // the head has not all arrived
        Complete,    // `head` holds it
        Malformed,   // not an HTTP/1.x request head: 400
        BadVersion,  // an HTTP version other than 1.x: 505
        TooLarge,    // no end within what a head may hold: 431
        LongTarget,  // a request line longer than a head may hold: 414
    };
    // Bytes of the input the head took, its blank line included; 0 while its end is unknown.
    Outcome outcome = Outcome::Incomplete;
    std::size_t length = 0;
    RequestHead head;
};

// The head at the start of `bytes`. Empty lines before the request line are skipped, as
// HTTP/1.1 asks; lines end in CRLF or a bare LF. A line folded onto the previous one, a line
// without a colon, a control character in a line (in the target, a tab too), a request line not
// of three parts: Malformed. A version HTTP/1.x past 1.1 is read as "HTTP/1.1", as HTTP asks of
// a higher minor version, so the head's version is "HTTP/1.0" or "HTTP/1.1".
// The end is looked for from `searchFrom` on (where the last look stopped), so a head trickled
// in is not scanned again from its start at each piece.
HeadScan ScanHead(std::string_view bytes, std::size_t searchFrom = 0);

// The path and query of a request target: an absolute-form target ("http://host/p?q", as a
// proxy sends it) without its scheme and authority ("/p?q", "/" when it names no path); any
// other target as it is.
std::string OriginForm(std::string_view target);
// The authority of an absolute-form http or https target ("host:port"); nullopt for any other.
std::optional<std::string_view> TargetAuthority(std::string_view target) noexcept;

// `text` without the spaces and tabs at either end (optional white space around a value).
std::string_view TrimSpaces(std::string_view text) noexcept;

// Whether two protocol words (header names, codings) are the same, ASCII letters compared
// without regard to case and every other byte as it is: no reader can take one for another by
// folding a letter outside ASCII.
bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) noexcept;

} // namespace platform::web
