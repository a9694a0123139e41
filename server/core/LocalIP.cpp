#include "LocalIP.h"

std::string GetLocalIP(const InterfaceSource& interfaces) {
    try {
        for (const auto& address : interfaces())
            if (address.up && !address.loopback && !address.ipv4.empty())
                return address.ipv4;
    } catch (...) {
    }
    return "0.0.0.0";
}
