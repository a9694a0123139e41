#pragma once
// A request as the dispatcher sees it, apart from how it came on the wire.

#include "web/Form.h"
#include "web/WebResponse.h"

#include <string>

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

// The value of cookie `name` in a Cookie header; empty when absent.
std::string CookieValue(const std::string& header, const std::string& name);

} // namespace platform::web
