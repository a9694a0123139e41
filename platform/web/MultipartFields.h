#pragma once
// The fields of a multipart/form-data body, the form browsers post pages with: each part's
// form-data name and its bytes, read straight from the body without a copy per byte, so a
// postback costs about one pass over what the browser sent.

#include "web/FormBody.h"

#include <string_view>

namespace platform::web {

// The fields of a multipart/form-data body. `contentType` is the request's Content-Type header
// value as sent (its boundary parameter quoted or not, parameters in any case and order).
// Each part named by `Content-Disposition: form-data; name=...` gives one field, its value the
// part's bytes as sent (a file part too); parts without a name are left out; repeated names are
// all kept, in order. No fields at all when the body is not well formed (no boundary or one
// longer than 70 characters, no closing delimiter, a part without its blank line...). Refused
// (FormBody) past kMaxFormFields parts, or for a name or value that is not UTF-8.
FormBody ParseMultipart(std::string_view contentType, std::string_view body);

} // namespace platform::web
