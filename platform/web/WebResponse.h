#pragma once
// An answer as the pages and the listener give it to a connection, apart from how it goes on
// the wire.

#include "files/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::web {

struct WebResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A file sent from disk in place of `body`, `fileSize` bytes from its start: opened where
    // access was decided, streamed by the listener, never read whole into memory.
    platform::files::FileDescriptor file;
    std::uint64_t fileSize = 0;
    // The file and these headers go alike to every requester, and the file has been settled for
    // a while: an answer made for an earlier request of the same version may be sent again.
    bool sameForEveryone = false;
};

} // namespace platform::web
