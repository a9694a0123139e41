#include "net/ClientAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientAddressTest, MappedAddressesLoseTheirPrefix) {
    const struct {
        const char* reported;
        const char* expected;
    } cases[] = {
        {"::ffff:10.0.0.5", "10.0.0.5"},
        {"::FFFF:192.168.1.77", "192.168.1.77"},
        {"10.0.0.5", "10.0.0.5"},
        {"::1", "::1"},
        {"::ffff:abcd", "::ffff:abcd"}, // not a mapped IPv4 address
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::net::ToDottedIPv4(c.reported), c.expected) << c.reported;
}

} // namespace
