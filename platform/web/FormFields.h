#pragma once
// The fields of a posted form body, url-encoded or multipart, and the percent-decoding of
// request paths.

#include "web/Form.h"

#include <string>
#include <string_view>

namespace platform::web {

// "%XX" decoded; with `plusIsSpace` (form fields) "+" is a space, else it stays.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// name=value pairs separated by "&", both percent-decoded; a pair without "=" has an empty value.
PostedFields ParseUrlEncoded(std::string_view body);

// The fields of `body`, posted with the content type `contentType` names (url-encoded or
// multipart); no fields for any other content type.
PostedFields ParseFormBody(std::string_view contentType, std::string_view body);

} // namespace platform::web
