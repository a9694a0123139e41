#pragma once
// What a player asks for when it opens a Windows Media HTTP stream. The parser works on the
// bytes received so far and tells a finished request from one still arriving, and both from a
// connection that does not speak HTTP at all (a player trying another protocol first).

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::media {

enum class MmshRequestKind {
    Describe,  // a Windows Media player asking for the stream header only
    Play,      // a Windows Media player asking for the framed stream
    PlainAsf,  // any other HTTP client: the bare ASF stream
    Post,      // a player's log or control post
    Other,     // another method: refused
};

struct MmshRequest {
    std::string method;
    std::string target;
    std::string version; // "HTTP/1.0" or "HTTP/1.1"
    MmshRequestKind kind = MmshRequestKind::Other;
    std::size_t headerBytes = 0; // length of the request line and headers with the blank line
};

enum class MmshParseState { Incomplete, Complete, NotHttp };

struct MmshParseResult {
    MmshParseState state = MmshParseState::Incomplete;
    MmshRequest request; // filled when Complete
};

// Requests longer than this are not from a player.
inline constexpr std::size_t kMaxMmshRequestBytes = 16 * 1024;

// Parses the bytes a connection has sent so far. Never throws.
MmshParseResult ParseMmshRequest(std::string_view received) noexcept;

} // namespace platform::media
