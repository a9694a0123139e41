#include "PublicIP.h"

#include "CoreTestSupport.h"
#include "data/IniFile.h"

#include <vector>

namespace {

using coretest::FakeLookupPage;
using coretest::LookupSection;
using platform::data::IniFile;

class PublicIPTest : public coretest::ProgramFolderTest {
protected:
    // Reads a key of IPLOOKUP afresh from the file, giving "<missing>" when the key is absent.
    std::string Key(const std::string& key) const {
        return IniFile(Folder() / "main.ini").ReadString("IPLOOKUP", key, "<missing>");
    }
};

// The marker is matched case-sensitively, and only its first occurrence counts. Whitespace after
// it is skipped, a partial run such as "1.2.3" comes back as it is, and an empty marker finds
// nothing.
TEST(ParsePublicIPTest, TakesTheRunOfDigitsAndDotsAfterTheMarker) {
    const struct {
        const char* page;
        const char* marker;
        const char* address;
    } cases[] = {
        {"<body>Current IP Address: 84.12.3.9</body>", "Current IP Address:", "84.12.3.9"},
        {"Current IP Address:\r\n\t 10.1.2.3\r\n", "Current IP Address:", "10.1.2.3"},
        {"Current IP Address: 1.2.3", "Current IP Address:", "1.2.3"},
        {"Current IP Address: unknown", "Current IP Address:", ""},
        {"current ip address: 1.2.3.4", "Current IP Address:", ""},
        {"IP: 5.6.7.8", "IP:", "5.6.7.8"},
        {"IP: 5.6.7.8 IP: 9.9.9.9", "IP:", "5.6.7.8"},
        {"5.6.7.8", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePublicIP(c.page, c.marker), c.address) << c.page;
}

TEST_F(PublicIPTest, AddressFoundIsReturnedAndRemembered) {
    // The same page, plain and gzip-encoded, must give the same result. The MAIN section must
    // survive the write.
    for (const bool gzip : {false, true}) {
        FakeLookupPage page("<html>Current IP Address: 84.12.3.9</html>", gzip);
        Write("main.ini", "[MAIN]\r\nSkin=x\r\n" + LookupSection(page.Url()));
        EXPECT_EQ(LookupPublicIP(), "84.12.3.9") << gzip;
        EXPECT_EQ(Key("IP"), "84.12.3.9");
        EXPECT_EQ(Key("Last Error"), "None");
        EXPECT_NE(Key("LastChecked"), "<missing>");
        EXPECT_EQ(IniFile(Folder() / "main.ini").ReadString("MAIN", "Skin", ""), "x");
    }
}

// Each case returns the stored IP, or empty when there is none. A page without the marker gives
// "Unable to lookup IP", and port 1 gives "Unable to connect to". An empty host with no default
// page fetches nothing. The stored IP is never removed.
TEST_F(PublicIPTest, OutcomesWithoutANewAddress) {
    FakeLookupPage withoutMarker("<html>nothing here</html>");
    const struct {
        std::string host;
        std::string storedIP;
        std::string result;
        std::string error;
    } cases[] = {
        {withoutMarker.Url(), "81.2.2.2", "81.2.2.2", "Unable to lookup IP"},
        {withoutMarker.Url(), "", "", "Unable to lookup IP"},
        {"http://127.0.0.1:1/", "", "", "Unable to connect to http://127.0.0.1:1/"},
        {"http://127.0.0.1:1/", "81.2.2.2", "81.2.2.2", "Unable to connect to http://127.0.0.1:1/"},
        {"", "81.2.2.2", "81.2.2.2", "Unable to lookup IP"},
    };
    for (const auto& c : cases) {
        Write("main.ini", LookupSection(c.host, c.storedIP.empty() ? "" : "IP=" + c.storedIP + "\r\n"));
        EXPECT_EQ(LookupPublicIP(), c.result) << c.host;
        EXPECT_EQ(Key("Last Error"), c.error) << c.host;
        EXPECT_EQ(Key("IP"), c.storedIP.empty() ? "<missing>" : c.storedIP) << c.host;
    }
    // Only the two cases using the marker-less page reached it.
    EXPECT_EQ(withoutMarker.Requests(), 2);
}

TEST_F(PublicIPTest, OwnMarker) {
    FakeLookupPage page("Your address. IP: 5.6.7.8");
    Write("main.ini", LookupSection(page.Url(), "Parse=IP:\r\n"));
    EXPECT_EQ(LookupPublicIP(), "5.6.7.8");
}

// HOST is absent here, so the default page is asked.
TEST_F(PublicIPTest, WithoutHostTheConfiguredDefaultPageIsAsked) {
    FakeLookupPage page("Current IP Address: 84.12.3.9");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", page.Url().c_str(), 1);
    EXPECT_EQ(LookupPublicIP(), "84.12.3.9");
    EXPECT_EQ(page.Requests(), 1);
    // The first lookup creates the section in a main.ini that had none.
    EXPECT_EQ(Key("Last Error"), "None");

    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    EXPECT_EQ(LookupPublicIP(), "84.12.3.9"); // stored from before
    // With no host and no default, the stored address still comes back, but the failure is
    // recorded and the page gets no second request.
    EXPECT_EQ(Key("Last Error"), "Unable to lookup IP");
    EXPECT_EQ(page.Requests(), 1);
}

// A folder named main.ini cannot be written, so the lookup throws instead of returning.
TEST_F(PublicIPTest, UnwritableMainIniRaises) {
    std::filesystem::create_directory(Folder() / "main.ini");
    EXPECT_THROW(LookupPublicIP(), std::runtime_error);
}

// Eight lookups and a writer of forty other keys share main.ini at once. Every key and the
// lookup's own values must be in the file afterwards, so no rewrite of the file may drop another's
// change.
TEST_F(PublicIPTest, ConcurrentLookupsAndWritersLoseNothing) {
    FakeLookupPage page("Current IP Address: 84.12.3.9");
    Write("main.ini", LookupSection(page.Url()));
    constexpr int kLookups = 8;
    constexpr int kKeys = 40;
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < kLookups; ++i)
        threads.emplace_back([&] {
            if (LookupPublicIP() == "84.12.3.9")
                ++found;
        });
    threads.emplace_back([&] {
        IniFile ini(Folder() / "main.ini");
        for (int k = 0; k < kKeys; ++k)
            ini.WriteInteger("Other", "Key" + std::to_string(k), k);
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(found, kLookups);
    const IniFile ini(Folder() / "main.ini");
    for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(ini.ReadInteger("Other", "Key" + std::to_string(k), -1), k);
    EXPECT_EQ(Key("HOST"), page.Url());
    EXPECT_EQ(Key("IP"), "84.12.3.9");
    EXPECT_EQ(Key("Last Error"), "None");
}

} // namespace
