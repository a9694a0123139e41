// Qt's VNC platform entries as the programs read and rewrite them, and the port check against
// real sockets.
#include "desktop/VncPlatform.h"

#include "support/HeldPort.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::desktop;

TEST(VncPlatform, ReadsThePortAsQtDoes) {
    const struct {
        const char* entry;
        int port;
    } cases[] = {
        {"vnc", 5900},
        {"vnc:port=5901", 5901},
        {"VNC:size=800x600:port=6000:depth=32", 6000},
        {"vnc:port=", 5900},
        {"vnc:port=70000", 70000 - 65536},
        {"vnc:port=99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VncPort(c.entry), c.port) << c.entry;
}

TEST(VncPlatform, RewritesThePortAndKeepsTheOtherParameters) {
    EXPECT_EQ(WithVncPort("vnc", 5901), "vnc:port=5901");
    EXPECT_EQ(WithVncPort("vnc:size=800x600:port=5900:depth=32", 5903),
              "vnc:size=800x600:depth=32:port=5903");
    EXPECT_TRUE(IsVncPlatform("Vnc:port=1"));
    EXPECT_FALSE(IsVncPlatform("vncx"));
    EXPECT_FALSE(IsVncPlatform("offscreen"));
}

TEST(VncPlatform, ATakenPortIsReportedAndPassedOver) {
    const testsupport::HeldPort taken;
    EXPECT_FALSE(TcpPortProblem(taken.Port()).empty());
    const auto next = FirstFreeTcpPort(taken.Port());
    ASSERT_TRUE(next.has_value());
    EXPECT_GT(*next, taken.Port());
    EXPECT_TRUE(TcpPortProblem(*next).empty());
}

} // namespace
