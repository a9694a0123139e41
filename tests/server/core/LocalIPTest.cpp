#include "IsAllDigits.h"
#include "LocalIP.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::net::InterfaceAddress;

// Traced from the cases, the two flags are "up" and "loopback". List order decides, so eth0 wins
// over wlan0, and a down eth0 is passed over.
TEST(GetLocalIPTest, FirstUpNonLoopbackAddress) {
    const struct {
        std::vector<InterfaceAddress> interfaces;
        const char* address;
    } cases[] = {
        {{}, "0.0.0.0"},
        {{{"lo", true, true, "127.0.0.1"}}, "0.0.0.0"},
        {{{"lo", true, true, "127.0.0.1"}, {"eth0", false, false, "10.0.0.2"}}, "0.0.0.0"},
        {{{"lo", true, true, "127.0.0.1"}, {"eth0", true, false, "192.168.1.20"},
          {"wlan0", true, false, "10.0.0.3"}},
         "192.168.1.20"},
        {{{"eth0", false, false, "10.0.0.2"}, {"wlan0", true, false, "10.0.0.3"}}, "10.0.0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLocalIP([&] { return c.interfaces; }), c.address);
    EXPECT_EQ(GetLocalIP([]() -> std::vector<InterfaceAddress> { throw std::runtime_error("no list"); }),
              "0.0.0.0");
}

TEST(GetLocalIPTest, TheMachinesOwnListGivesAnAddress) {
    EXPECT_FALSE(GetLocalIP().empty());
}

// Empty text is not all digits, and a sign or a space fails too.
TEST(IsAllDigitsTest, Table) {
    const struct {
        const char* text;
        bool digits;
    } cases[] = {{"007", true}, {"7a", false}, {"", false}, {" 7", false}, {"-1", false}, {"1234567890", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
}

} // namespace
