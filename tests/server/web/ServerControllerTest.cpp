// The controller's settings: Server.xml's ports (its own session time-out is not the web
// interface's), the key password from main.ini, and the refusal of other requests from an
// address the access list refuses, whatever form the address arrives in.
#include "AppPaths.h"
#include "ServerController.h"

#include "support/ServerXml.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::string ServerXml(const std::string& row) {
    return testsupport::ServerXmlWithRow(row);
}

class ServerControllerTest : public ::testing::Test {
protected:
    // Every file written with folder.Write lands where the controller reads its settings, so a
    // test must write its files before it constructs the controller; TearDown clears the paths so
    // no later test sees this folder.
    void SetUp() override { InitAppPathsFor(folder.path()); }
    void TearDown() override { ClearAppPaths(); }
    testsupport::TempFolder folder;
    // Fixture members, so they outlive each controller built from them by reference.
    ConnectionCounter connections;
    ServerObjects shared;
};

TEST_F(ServerControllerTest, TakesThePortsButKeepsTwentyMinutes) {
    folder.Write("Server.xml", ServerXml(R"(<ROW Port="9080" SSLPort="9443" SessionTimeout="5"/>)"));
    const TIWServerController controller(connections, shared);
    EXPECT_EQ(controller.Port(), 9080);
    EXPECT_EQ(controller.SSLPort(), 9443);
    // The row's SessionTimeout of 5 is not taken: the controller keeps its own 20 minutes.
    EXPECT_EQ(controller.SessionTimeout(), std::chrono::minutes(20));
    // No main.ini is written here, so this is the password used when the setting is absent.
    EXPECT_EQ(controller.CertificatePassword(), "quillbox");
}

TEST_F(ServerControllerTest, UnreadableSettingsGivePortsZero) {
    folder.Write("Server.xml", "<damaged");
    // Constructing from a damaged Server.xml does not throw: the ports just stay 0.
    const TIWServerController controller(connections, shared);
    EXPECT_EQ(controller.Port(), 0);
    EXPECT_EQ(controller.SSLPort(), 0);
}

TEST_F(ServerControllerTest, TheKeyPasswordIsASetting) {
    // The key is CertificatePassword under the [SSL] section.
    folder.Write("main.ini", "[SSL]\r\nCertificatePassword=local secret\r\n");
    EXPECT_EQ(TIWServerController(connections, shared).CertificatePassword(), "local secret");
}

TEST_F(ServerControllerTest, RefusesOtherRequestsFromARefusedAddressInAnyForm) {
    // AccessDeniedFile's text is what RefuseRequest returns for a refused address.
    folder.Write("Server.xml", ServerXml(R"(<ROW Port="9080" AccessDeniedFile="Go away"/>)"));
    folder.Write("IPMan.xml",
                 R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                 R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
                 R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW IP="10.0.0.5" Access="Block"/></ROWDATA></DATAPACKET>)");
    TIWServerController controller(connections, shared);
    EXPECT_EQ(controller.RefuseRequest("10.0.0.5"), "Go away");
    // The IPv4-mapped IPv6 spelling of the blocked address is refused like the plain one.
    EXPECT_EQ(controller.RefuseRequest("::ffff:10.0.0.5"), "Go away");
    // An address not in the list gets nullopt, and the request is not refused.
    EXPECT_EQ(controller.RefuseRequest("10.0.0.6"), std::nullopt);
}

} // namespace
