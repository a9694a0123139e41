#pragma once
// ICU reports failures in a status code; ours raise them, with ICU's name for the code.

#include <stdexcept>
#include <string>

#include <unicode/utypes.h>

namespace platform::text {

inline void ThrowIfFailed(UErrorCode status, const char* what) {
    if (U_FAILURE(status))
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

} // namespace platform::text
