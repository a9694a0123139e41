/*
 * Drops an "::ffff:" prefix, in any letter case, only when a dot follows it, so "::ffff:1" stays
 * whole.
 */
#include "net/ClientAddress.h"

#include "text/CaseFold.h"

namespace platform::net {

std::string ToDottedIPv4(std::string_view address) {
    constexpr std::string_view mappedPrefix = "::ffff:";
    if (text::StartsWithIgnoreCase(address, mappedPrefix) &&
        address.find('.', mappedPrefix.size()) != std::string_view::npos)
        address.remove_prefix(mappedPrefix.size());
    return std::string(address);
}

} // namespace platform::net
