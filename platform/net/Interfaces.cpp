/*
 * Reads the system's interface list through getifaddrs and copies each IPv4 entry into plain
 * structs. InterfaceList frees the list when the function returns, after every string has been
 * copied out.
 */
#include "net/Interfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdexcept>

namespace platform::net {
namespace {

// Owns the list getifaddrs allocates; throws when it cannot be read.
class InterfaceList {
public:
    InterfaceList() {
        if (::getifaddrs(&head_) != 0)
            throw std::runtime_error(std::string("getifaddrs: ") + std::strerror(errno));
    }
    ~InterfaceList() {
        if (head_)
            ::freeifaddrs(head_);
    }
    // Nulls the source so that only one destructor calls freeifaddrs.
    InterfaceList(InterfaceList&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
    InterfaceList& operator=(InterfaceList&&) = delete;
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;

    const ifaddrs* head() const noexcept { return head_; }

private:
    ifaddrs* head_ = nullptr;
};

} // namespace

std::vector<InterfaceAddress> ListInterfaceAddresses() {
    const InterfaceList list;
    std::vector<InterfaceAddress> result;
    for (const ifaddrs* entry = list.head(); entry; entry = entry->ifa_next) {
        // An entry may carry no address at all; those entries and every non-IPv4 family are
        // skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        // An interface with several IPv4 addresses gives several entries under the same name; a
        // missing name becomes empty.
        result.push_back({entry->ifa_name ? entry->ifa_name : "", (entry->ifa_flags & IFF_UP) != 0,
                          (entry->ifa_flags & IFF_LOOPBACK) != 0, text});
    }
    return result;
}

} // namespace platform::net
