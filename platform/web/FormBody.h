#pragma once
// What a posted form body came to: its fields, or why it was refused before any page saw it.
// Every field is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF), so a name or a value has one spelling only; a body of more fields than any page
// posts, or a field name longer than any page's, is refused whole rather than read into a
// table that grows with it.

#include "web/Form.h"

#include <cstddef>

namespace platform::web {

// The pages' largest forms post a few dozen inputs; the grids' and lists' inputs each post one
// field, however many rows they show.
inline constexpr std::size_t kMaxFormFields = 1000;
// A field is named by its component's path ("RegionMain.framMenu1.IWRegion1.fraMainMenu").
inline constexpr std::size_t kMaxFieldNameBytes = 1024;

enum class FormFault {
    None,
    NotUtf8,        // a name or a value is not well-formed UTF-8: 400
    TooManyFields,  // past kMaxFormFields: 413
    NameTooLong,    // past kMaxFieldNameBytes: 413
};

struct FormBody {
    PostedFields fields;  // empty when refused
    FormFault fault = FormFault::None;
};

// Adds one field, decoded, to `body`, or marks it refused. False once refused.
bool AddFormField(FormBody& body, std::string name, std::string value);

} // namespace platform::web
