#include "net/Interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(InterfacesTest, ListsTheLoopbackAddressAsLoopback) {
    const auto addresses = platform::net::ListInterfaceAddresses();
    const auto loopback = std::find_if(addresses.begin(), addresses.end(),
                                       [](const auto& a) { return a.ipv4 == "127.0.0.1"; });
    ASSERT_NE(loopback, addresses.end());
    EXPECT_TRUE(loopback->loopback);
    EXPECT_TRUE(loopback->up);
    EXPECT_FALSE(loopback->name.empty());
}

} // namespace
