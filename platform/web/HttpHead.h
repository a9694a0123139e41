#pragma once
// Finding and parsing a request head in the bytes a connection has read. The head's parts are
// views into those bytes; what the head may be (sizes, Host, framing) is RefuseHead's to judge.

#include "web/RequestFraming.h"

#include <cstddef>
#include <string_view>

namespace platform::web {

struct HeadScan {
    enum class Outcome {
        Incomplete,  // the head has not all arrived
        Complete,    // `head` holds it
        Malformed,   // not an HTTP/1.x request head: 400
        BadVersion,  // an HTTP version other than 1.0 and 1.1: 505
        TooLarge,    // no end within what a head may hold: 431
    };
    // Bytes of the input the head took, its blank line included; 0 while its end is unknown.
    Outcome outcome = Outcome::Incomplete;
    std::size_t length = 0;
    RequestHead head;
};

// The head at the start of `bytes`. Empty lines before the request line are skipped, as
// HTTP/1.1 asks; lines end in CRLF or a bare LF. A line folded onto the previous one, a line
// without a colon, a control character in a line, a request line not of three parts: Malformed.
// The end is looked for from `searchFrom` on (where the last look stopped), so a head trickled
// in is not scanned again from its start at each piece.
HeadScan ScanHead(std::string_view bytes, std::size_t searchFrom = 0);

// `text` without the spaces and tabs at either end (optional white space around a value).
std::string_view TrimSpaces(std::string_view text) noexcept;

// Whether two protocol words (header names, codings) are the same, ASCII letters compared
// without regard to case and every other byte as it is: no reader can take one for another by
// folding a letter outside ASCII.
bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) noexcept;

} // namespace platform::web
