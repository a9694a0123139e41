/*
 * Only ASCII digits pass, so a sign, a space or empty text fails.
 */
#include "IsAllDigits.h"

bool IsAllDigits(std::string_view text) noexcept {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}
