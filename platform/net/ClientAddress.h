#pragma once
// Client addresses as the server's rules compare them: dotted IPv4.

#include <string>
#include <string_view>

namespace platform::net {

// `address` without an IPv4-mapped IPv6 prefix ("::ffff:10.0.0.5" gives "10.0.0.5"), so that
// the access list and the log see the address the client really has. Other texts are kept.
std::string ToDottedIPv4(std::string_view address);

} // namespace platform::net
