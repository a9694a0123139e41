#pragma once
// The fields of a posted form body, url-encoded or multipart, and the percent-decoding of
// request paths.

#include "web/Form.h"

#include <string>
#include <string_view>

struct MHD_Connection;

namespace platform::web {

// "%XX" decoded; with `plusIsSpace` (form fields) "+" is a space, else it stays.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// name=value pairs separated by "&", both percent-decoded; a pair without "=" has an empty value.
PostedFields ParseUrlEncoded(std::string_view body);

// The fields of `body`, posted on `connection` with the content type it names; no fields for
// any other content type.
PostedFields ParseFormBody(MHD_Connection& connection, const std::string& contentType,
                           const std::string& body);

} // namespace platform::web
