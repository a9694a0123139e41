// Qt's VNC platform entries as the programs read and rewrite them, and the port check against
// real sockets.
#include "desktop/VncPlatform.h"

#include "support/HeldPort.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::desktop;

// No port or an empty one gives 5900; the name is read in any case and the port anywhere among the
// parameters; 70000 wraps to 70000 - 65536 = 4464, and a number too large for an integer gives 0.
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
    // The old port entry is removed and the new one appended last; the other parameters keep their
    // order.
    EXPECT_EQ(WithVncPort("vnc", 5901), "vnc:port=5901");
    EXPECT_EQ(WithVncPort("vnc:size=800x600:port=5900:depth=32", 5903),
              "vnc:size=800x600:depth=32:port=5903");
    // The name before ':' is compared whole and in any case.
    EXPECT_TRUE(IsVncPlatform("Vnc:port=1"));
    EXPECT_FALSE(IsVncPlatform("vncx"));
    EXPECT_FALSE(IsVncPlatform("offscreen"));
}

TEST(VncPlatform, ATakenPortIsReportedAndPassedOver) {
    const testsupport::HeldPort taken;
    // TcpPortProblem gives empty text for a usable port and a reason for a held one.
    EXPECT_FALSE(TcpPortProblem(taken.Port()).empty());
    const auto next = FirstFreeTcpPort(taken.Port());
    ASSERT_TRUE(next.has_value());
    EXPECT_GT(*next, taken.Port());
    EXPECT_TRUE(TcpPortProblem(*next).empty());
}

TEST(VncPlatform, TheFreePortSearchStopsAfterTheTriesItIsGiven) {
    const testsupport::HeldPort taken;
    // One try on the held port finds nothing; from 65535 the search finds 65535 or nothing, never
    // a higher number.
    EXPECT_EQ(FirstFreeTcpPort(taken.Port(), 1), std::nullopt);
    EXPECT_EQ(FirstFreeTcpPort(65535, 10).value_or(65535), 65535); // never past the last port
}

TEST(VncPlatform, FindsTheVncEntryOfAPlatformList) {
    // The list is separated by ';' and only its VNC entry is read.
    EXPECT_EQ(VncPortOfList("xcb;vnc:port=5901"), 5901);
    EXPECT_EQ(VncPortOfList("vnc"), 5900);
    EXPECT_EQ(VncPortOfList("offscreen"), std::nullopt);
    EXPECT_EQ(VncPortOfList(""), std::nullopt);
}

TEST(VncPlatform, OnlyAVncServerGreets) {
    const testsupport::HeldPort silent; // listens, says nothing
    // A listener that never sends a greeting does not count as a VNC server.
    EXPECT_FALSE(VncServerGreets(silent.Port(), std::chrono::milliseconds(100)));
}

} // namespace
