#pragma once
// The fields of a posted form body, url-encoded or multipart, and the percent-decoding of
// request paths.

#include "web/FormBody.h"

#include <string>
#include <string_view>

namespace platform::web {

// "%XX" decoded; with `plusIsSpace` (form fields) "+" is a space, else it stays.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// name=value pairs separated by "&", both percent-decoded; a pair without "=" has an empty
// value. Every piece between two "&" counts towards kMaxFormFields, an empty one too.
FormBody ParseUrlEncoded(std::string_view body);

// The fields of `body`, posted with the content type `contentType` names (url-encoded or
// multipart); no fields for any other content type.
FormBody ParseFormBody(std::string_view contentType, std::string_view body);

// Bodies up to this size are read where they arrive (a listener's I/O thread): reading one
// costs less than handing it on. Larger ones are read by the worker that runs their page.
inline constexpr std::size_t kFormBytesReadInPlace = 16 * 1024;

} // namespace platform::web
