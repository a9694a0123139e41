#pragma once
// Which request methods the web port serves: GET, HEAD and POST. Any other method HTTP
// defines is answered 405 with the methods that are served; a method it does not know, 501.

#include "web/WebRequest.h"

#include <optional>
#include <string_view>

namespace platform::web {

// The answer to a request whose method is not served; nothing for GET, HEAD and POST.
std::optional<WebResponse> RefuseMethod(std::string_view method);

} // namespace platform::web
