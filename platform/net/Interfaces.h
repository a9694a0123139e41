#pragma once
// The machine's network interfaces and their IPv4 addresses.

#include <string>
#include <vector>

namespace platform::net {

struct InterfaceAddress {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::string ipv4; // dotted form
};

// One entry per IPv4 address of every interface, in the order the system reports them.
// Throws std::runtime_error with the system's text when the list cannot be read.
std::vector<InterfaceAddress> ListInterfaceAddresses();

} // namespace platform::net
