// The TV page's remote control over HTTP: a tuner-card layout tunes the current station, a
// plug-in layout sends its items' codes through the test plug-in, which writes them down, and
// a plug-in named outside Plugins/ is never loaded.
#include "DevicePagesFixture.h"

#include "FormTV.h"
#include "RemoteLayout.h"
#include "StationStart.h"

#include <cstdlib>

using namespace devicetest;
using namespace sessiontest;

namespace {

// The layout chooser. The value posted is the layout's index in name order.
const std::string kLayouts = "RegionMain.RegionGrid.iwCBRemote";
// Appending an item's ID gives that item's control, for example kKey + "4".
const std::string kKey = "RegionMain.RegionLeft.Remote";

// One row of a layout's item table. Fields a row leaves out stay empty.
struct Item {
    int id = 0;
    std::string type{};
    std::string text{};
    std::string channel{};
    std::string code{};
    std::string editor{};
    std::string picture{};
};

class TVRemote : public DevicePageTest {
protected:
    // Every picture, plug-in copy, log path and layout is in place before StartWith starts the
    // server, which is the last step.
    void SetUp() override {
        DevicePageTest::SetUp();
        graphs->videoDevices = {{"Test Video Source", "video"}};
        // Every graph the server builds points at the member tuner, so each tuning lands in
        // tuner.tuned.
        graphs->prepare = [this](stationtest::FakeGraph& graph) { graph.tuner = &tuner; };
        std::filesystem::create_directories(folder / "Remotes/images");
        std::filesystem::copy_file(folder / "Files/play.gif", folder / "Remotes/images/bg.gif");
        std::filesystem::copy_file(folder / "Files/next.gif", folder / "Remotes/images/go.gif");
        std::filesystem::create_directories(folder / "Plugins");
        // The same test plug-in is copied twice: once inside Plugins for the Plug layout, and once
        // beside Plugins, which Evil's "../outside.so" names.
        std::filesystem::copy_file(TEST_PLUGIN_COMPLETE, folder / "Plugins/recorder.so");
        std::filesystem::copy_file(TEST_PLUGIN_COMPLETE, folder / "outside.so");
        ::setenv("HALVIK_TEST_PLUGIN_LOG", (folder / "plugin.log").c_str(), 1);
        // Listed in name order: Evil 0, Plug 1, Tuner 2.
        Layout("Tuner", "", "TV Tuner Card",
               {{1, "BUTTON", "7", "7"}, {2, "BUTTON", "+", "+"}, {3, "CHAN", "Entry"},
                {4, "CHBTN", "", "", "", "ENTRY", R"(..\Remotes\images\go.gif)"}, {5, "LABEL", "Hello"},
                {6, "WIDGET", "not a control"}, {7, "BUTTON", "-", "-"}});
        // In the CHBTN row, the Editor "e" ties key 6 to the CHAN entry 5, whose typed text it
        // sends.
        Layout("Plug", "recorder.so", "Plugin",
               {{1, "BUTTON", "1", "1", "C1"}, {2, "BUTTON", "2", "2", "C2"}, {3, "BUTTON", "12", "12", "X"},
                {4, "BUTTON", "+", "+", "PLUS"}, {5, "CHAN", "e"}, {6, "CHBTN", "", "", "", "e"}});
        Layout("Evil", "../outside.so", "Plugin", {{1, "BUTTON", "5", "5", "EVIL"}});
        StartWith({{.name = "Living Room", .type = "TV Tuner", .port = 7001}},
                  {{.name = "tv", .password = "pw", .access = {"TVAccess"}}});
    }
    // The base teardown runs first. The variable is then cleared so that later tests do not
    // inherit this test's log path.
    void TearDown() override {
        DevicePageTest::TearDown();
        ::unsetenv("HALVIK_TEST_PLUGIN_LOG");
    }

    // Writes the .rmc record, which names the .rml item table, the plug-in, the background and the
    // type. It then writes one row per item into that table.
    void Layout(const std::string& name, const std::string& plugin, const std::string& type,
                const std::vector<Item>& items) {
        const auto file = folder / "Remotes" / (name + ".rmc");
        const auto table = folder / "Remotes" / (name + ".rml");
        WriteRemoteRecord(file, {table.string(), plugin, R"(..\Remotes\images\bg.gif)", type});
        platform::data::Dataset rows;
        rows.CreateDataSet(RemoteItemFields());
        for (const auto& item : items) {
            rows.Append();
            rows.FieldByName("ID").SetInteger(item.id);
            rows.FieldByName("Type").SetString(item.type);
            rows.FieldByName("Text").SetString(item.text);
            rows.FieldByName("Channel").SetString(item.channel);
            rows.FieldByName("Code").SetString(item.code);
            rows.FieldByName("Editor").SetString(item.editor);
            rows.FieldByName("ImageFile").SetString(item.picture);
            rows.FieldByName("Left").SetInteger(10);
            // Items stack 25 pixels apart, so item 1 sits at 35 and item 7 at 185.
            rows.FieldByName("Top").SetInteger(10 + 25 * item.id);
            rows.FieldByName("Width").SetInteger(40);
            rows.FieldByName("Height").SetInteger(20);
            rows.Post();
        }
        SaveItemTable(rows, table);
    }

    // Empty when the plug-in never wrote anything, which is how a plug-in that was never loaded
    // shows.
    std::string PluginLog() {
        return std::filesystem::exists(folder / "plugin.log") ? ReadFile("plugin.log") : std::string();
    }

    stationtest::FakeTuner tuner;
};

TEST_F(TVRemote, TunerCardKeysTuneTheCurrentStation) {
    auto browser = SignedIn("tv", "pw");
    // Powers on the first station. The wait below holds the keys back until that station's thread
    // has a tuner.
    ASSERT_EQ(browser->Click("RegionMain.RegionTV.TVPower" + std::to_string(kFirstStationId)), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId) && Thread(kFirstStationId)->FHasTuner; }));
    // Index 2 is Tuner in the name order Evil, Plug, Tuner.
    ASSERT_EQ(browser->Click(kLayouts, "", {{kLayouts, "2"}}), 200);
    EXPECT_TRUE(browser->Shows("Hello"));
    // The WIDGET row is not a known item type and is not drawn.
    EXPECT_FALSE(browser->Shows("not a control"));
    // The background picture's copy, and the left region as wide as the picture and 30 more.
    EXPECT_TRUE(std::filesystem::exists(folder / "Files/RemTemp/2bg.gif"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Files/RemTemp/2go.gif"));
    EXPECT_TRUE(browser->Shows("id=\"RegionMain.RegionLeft\" style=\"position:absolute;left:0px;top:52px;width:79px;"))
        << browser->Page();

    ASSERT_EQ(browser->Click(kKey + "1"), 200);
    ASSERT_EQ(browser->Click(kKey + "2"), 200);
    ASSERT_EQ(browser->Click(kKey + "4", "", {{kKey + "3", " 42 "}}), 200);
    ASSERT_EQ(browser->Click(kKey + "4", "", {{kKey + "3", "4x"}}), 200);  // not a channel
    // The 3 comes before any key click. Then "7" gives 7, "+" steps to 8, and " 42 " is trimmed to
    // 42. "4x" tunes nothing.
    EXPECT_EQ(tuner.tuned, (std::vector<std::int32_t>{3, 7, 8, 42}));
    const auto thread = Thread(kFirstStationId);
    // The station's thread shares FRecord, so it is read under the thread's mutex.
    std::lock_guard lock(thread->Mutex());
    // The record keeps the last channel tuned, 42, not the refused "4x".
    EXPECT_EQ(thread->FRecord.TVStation, 42);
}

TEST_F(TVRemote, PluginKeysSendTheCodesOfTheirChannelCharacters) {
    auto browser = SignedIn("tv", "pw");
    // Index 1 is Plug.
    ASSERT_EQ(browser->Click(kLayouts, "", {{kLayouts, "1"}}), 200);
    ASSERT_EQ(browser->Click(kKey + "3"), 200);                              // "12"
    ASSERT_EQ(browser->Click(kKey + "4"), 200);                              // "+": its own code
    ASSERT_EQ(browser->Click(kKey + "6", "", {{kKey + "5", "21"}}), 200);    // typed
    ASSERT_EQ(browser->Click(kKey + "6", "", {{kKey + "5", " 2 "}}), 200);   // one typed character
    ASSERT_EQ(browser->Click(kKey + "6", "", {{kKey + "5", ""}}), 200);      // nothing typed
    // Each click that sends something loads the plug-in again, which is why initPlugin repeats.
    // "12" sends the codes of the keys whose channels are "1" and "2", namely C1 and C2, not its
    // own X. "+" has no digit key and sends PLUS. "21" is sent as C2 then C1, and " 2 " is trimmed
    // to C2. An empty entry sends nothing, not even initPlugin.
    EXPECT_EQ(PluginLog(),
              "initPlugin\nTransmitPronto C1\nTransmitPronto C2\n"
              "initPlugin\nTransmitPronto PLUS\n"
              "initPlugin\nTransmitPronto C2\nTransmitPronto C1\n"
              "initPlugin\nTransmitPronto C2\n");
}

TEST_F(TVRemote, APluginNamedOutsideThePluginsFolderIsNeverLoaded) {
    // Evil is first in name order, so it is the layout shown on sign-in.
    auto browser = SignedIn("tv", "pw");  // the first layout, Evil, is loaded
    ASSERT_TRUE(browser->Shows(kKey + "1"));
    ASSERT_EQ(browser->Click(kKey + "1"), 200);
    EXPECT_EQ(PluginLog(), "");
    // Parent steps with either separator, absolute paths, drive paths and an empty name are all
    // refused. A relative name with backslashes becomes a path under Plugins.
    EXPECT_FALSE(PluginPathFor("/p/Plugins/", "../outside.so"));
    EXPECT_FALSE(PluginPathFor("/p/Plugins/", R"(..\outside.so)"));
    EXPECT_FALSE(PluginPathFor("/p/Plugins/", "/lib/x.so"));
    EXPECT_FALSE(PluginPathFor("/p/Plugins/", R"(C:\x.dll)"));
    EXPECT_FALSE(PluginPathFor("/p/Plugins/", ""));
    EXPECT_EQ(PluginPathFor("/p/Plugins/", R"(ir\send.so)"), std::filesystem::path("/p/Plugins/ir/send.so"));
}

} // namespace
