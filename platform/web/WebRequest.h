#pragma once
// A request and a response as the dispatcher sees them, apart from the HTTP library.

#include "files/FileDescriptor.h"
#include "web/Form.h"

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

namespace platform::web {

struct WebRequest {
    std::string method;          // "GET", "POST", "HEAD"
    std::string path;            // percent-decoded, without the query
    std::string query;           // as sent, after the "?"; empty when none
    std::string remoteAddress;
    std::string localAddress;    // the server's address the request came in on
    bool https = false;
    std::string userAgent;
    std::string accept;
    std::string cookie;          // the Cookie header as sent
    std::string ifNoneMatch;     // the conditions of a request for a file the browser holds
    std::string ifModifiedSince;
    PostedFields fields;         // a form-encoded body
};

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

// The value of cookie `name` in a Cookie header; empty when absent.
std::string CookieValue(const std::string& header, const std::string& name);

} // namespace platform::web
