#include "web/RequestMethods.h"

#include "web/Dispatcher.h"

#include <array>

namespace platform::web {

namespace {

constexpr std::array<std::string_view, 3> kServed = {"GET", "HEAD", "POST"};
// The methods HTTP itself defines (RFC 9110, and PATCH beside them) that are not served.
constexpr std::array<std::string_view, 6> kKnown = {"PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};

bool Among(std::string_view method, const auto& methods) {
    for (const auto name : methods)
        if (name == method)
            return true;
    return false;
}

} // namespace

std::optional<WebResponse> RefuseMethod(std::string_view method) {
    // Methods are case-sensitive: "get" is no method this server knows.
    if (Among(method, kServed))
        return std::nullopt;
    if (Among(method, kKnown)) {
        WebResponse response = MessagePage(405, "Method not allowed", "This address takes no such request.");
        response.headers.emplace_back("Allow", "GET, HEAD, POST");
        return response;
    }
    return MessagePage(501, "Not implemented", "The request's method is not known to this server.");
}

} // namespace platform::web
