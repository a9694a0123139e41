#pragma once
// The computer's address in the local network, shown by the desktop window and used for the
// addresses the pages give to players on the LAN.

#include "net/Interfaces.h"

#include <functional>
#include <string>
#include <vector>

using InterfaceSource = std::function<std::vector<platform::net::InterfaceAddress>()>;

// The first IPv4 address of an interface that is up and not loopback; "0.0.0.0" when there is
// none or the interfaces cannot be read. Never throws.
std::string GetLocalIP(const InterfaceSource& interfaces = platform::net::ListInterfaceAddresses);
