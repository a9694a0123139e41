/*
 * Collects decoded fields into a FormBody, refusing the whole body at the first field that breaks
 * a limit: Refuse empties the fields and records the fault, and every later add returns false at
 * once.
 */
#include "web/FormBody.h"

#include "text/Encoding.h"

#include <utility>

namespace platform::web {

namespace {

bool Refuse(FormBody& body, FormFault fault) {
    body.fields.clear();
    body.fault = fault;
    return false;
}

} // namespace

bool AddFormField(FormBody& body, std::string name, std::string value) {
    if (body.fault != FormFault::None)
        return false;
    // Checked before adding, so at most kMaxFormFields fields are kept.
    if (body.fields.size() >= kMaxFormFields)
        return Refuse(body, FormFault::TooManyFields);
    if (name.size() > kMaxFieldNameBytes)
        return Refuse(body, FormFault::NameTooLong);
    if (!platform::text::IsValidUtf8(name) || !platform::text::IsValidUtf8(value))
        return Refuse(body, FormFault::NotUtf8);
    body.fields.emplace(std::move(name), std::move(value));
    return true;
}

} // namespace platform::web
