// The session data module's parts: address prefixes, the shared public-host lookup, the
// catalogues a session clones and searches, and the pop-up player pages.
#include "WebSessionFixture.h"

#include "DataModule.h"
#include "PublicHostCache.h"
#include "SessionCatalogue.h"
#include "SessionCatalogues.h"

#include <atomic>
#include <thread>

using namespace sessiontest;

namespace {

// One row of the prefix table: the client's address, the port asked for, and the base the client
// should be given.
struct PrefixCase {
    std::string client;
    int port;
    std::string expected;
};

TEST(AddressPrefix, FollowsTheFirstElevenCharactersOfTheLanAddress) {
    const std::string lan = "192.168.1.10";
    const PrefixCase cases[] = {
        {"127.0.0.1", 8888, "http://lan:8888"},
        {"192.168.1.12", 80, "http://lan"},            // shares "192.168.1.1"
        {"192.168.1.5", 8888, "http://public:8888"},   // "192.168.1.5" differs at the 11th
        {"192.168.1.1", 8888, "http://lan:8888"},      // shorter: compared whole
        {"10.0.0.1", 80, "http://public"},
        {"", 443, "http://public:443"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressPrefix("http://lan", "http://public", lan, c.port, c.client), c.expected) << c.client;
    EXPECT_EQ(AddressPrefix("mms://192.168.1.10", "mms://1.2.3.4", lan, 22222, "8.8.8.8"), "mms://1.2.3.4:22222");
}

// Only a leading "http" is removed, in any case, together with a following "://" when there is
// one. So "httpserver" keeps "server", while "myhttphost" has "http" only in its middle and stays
// whole.
TEST(AddressPrefix, PublicHostLosesItsHttpPrefix) {
    EXPECT_EQ(StripHttpPrefix("HTTP://1.2.3.4"), "1.2.3.4");
    EXPECT_EQ(StripHttpPrefix("http://1.2.3.4"), "1.2.3.4");
    EXPECT_EQ(StripHttpPrefix("httpserver"), "server");
    EXPECT_EQ(StripHttpPrefix("myhttphost"), "myhttphost");
    EXPECT_EQ(StripHttpPrefix(""), "");
}

// Twenty callers ask while the single lookup is still sleeping; all of them wait for and share its
// one answer. A later Get reuses the stored answer without another lookup.
TEST(PublicHost, OneLookupServesTheSessionsThatStartMeanwhile) {
    std::atomic<int> lookups{0};
    PublicHostCache cache([&] {
        ++lookups;
        // The 100 ms sleep keeps the lookup running long enough that the threads' calls overlap
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::string("1.2.3.4");
    });
    std::vector<std::thread> sessions;
    std::atomic<int> right{0};
    for (int i = 0; i < 20; ++i)
        sessions.emplace_back([&] { right += cache.Get() == "1.2.3.4"; });
    for (auto& session : sessions)
        session.join();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(right, 20);
    EXPECT_EQ(cache.Get(), "1.2.3.4");
    EXPECT_EQ(lookups, 1);
}

// A zero lifetime makes every answer old at once, so each Get looks up again. The second lookup
// throws, and that Get returns an empty string instead of passing the exception on. The third
// lookup succeeds again, giving three lookups in all.
TEST(PublicHost, AnOldAnswerIsLookedUpAgainAndAFailureIsEmpty) {
    int lookups = 0;
    PublicHostCache cache([&]() -> std::string {
        if (++lookups == 2)
            throw std::runtime_error("unreachable");
        return "5.6.7.8";
    }, std::chrono::seconds(0));
    EXPECT_EQ(cache.Get(), "5.6.7.8");
    EXPECT_EQ(cache.Get(), "");
    EXPECT_EQ(cache.Get(), "5.6.7.8");
    EXPECT_EQ(lookups, 3);
}

// Builds a dataset packet whose Row_IDs count from 1, with FileName and FullPath made from the
// song. Artist and song go into attributes unescaped, so callers pass text already escaped for
// XML.
std::string AudioXml(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Artist" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Song" fieldtype="string" WIDTH="100"/><FIELD attrname="Album" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="FileName" fieldtype="string" WIDTH="300"/><FIELD attrname="FullPath" fieldtype="string" WIDTH="1300"/>)"
        R"(</FIELDS><PARAMS AUTOINCVALUE="100"/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& [artist, song] : rows)
        xml += "<ROW Row_ID=\"" + std::to_string(id++) + "\" Artist=\"" + artist + "\" Song=\"" + song +
               "\" Album=\"A\" FileName=\"" + song + ".mp3\" FullPath=\"/m/" + song + ".mp3\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

TEST(SessionCatalogueSearch, QuotesAndPercentSignsAreOrdinaryCharacters) {
    platform::data::Dataset rows;
    // "&apos;" is XML-escaped, so the first row's artist loads as O'Brien. The "obrien" row has no
    // quote, which lets the searches below tell the two apart.
    rows.LoadFromBytes(AudioXml({{"O&apos;Brien", "Sky"}, {"Ann", "100% Blue"}, {"Bo", "Rain"}, {"obrien", "x"}}));
    SessionCatalogue audio({"Artist", "Filename", "Album", "song"}, true);
    audio.Open(rows.Clone());
    const auto count = [&] { return audio.Rows().RecordCount(); };
    // "o'brien" finds O'Brien despite the case but not "obrien": the quote is matched as written,
    // not dropped.
    audio.Search("o'brien");
    EXPECT_EQ(count(), 1);
    // "100%" finds only "100% Blue"; were % a wildcard, more rows would match.
    audio.Search("100%");
    EXPECT_EQ(count(), 1);
    audio.Search("'");
    EXPECT_EQ(count(), 1);
    // An empty search shows all four rows again and leaves no filter set.
    audio.Search("");
    EXPECT_EQ(count(), 4);
    EXPECT_FALSE(audio.GetFilter());
    audio.FilterBy("Artist", "O'BRIEN");
    EXPECT_EQ(count(), 1) << "the audio catalogue filters without regard to case";
    EXPECT_TRUE(audio.GetFilter());
    // Locate goes by Row_ID: row 1 (O'Brien) is visible under the filter, while row 3 (Bo) is
    // hidden by it.
    EXPECT_TRUE(audio.Locate("1"));
    EXPECT_FALSE(audio.Locate("3")) << "a row the filter hides was found";
}

// A fresh video catalogue's filter keeps case, so "ann" matches one row. "SKY" still finds
// Sky.mp3, since the search ignores case. After that search the same filter matches both "Ann" and
// "ann".
TEST(SessionCatalogueSearch, VideoFiltersFollowCaseUntilTheFirstSearch) {
    platform::data::Dataset rows;
    rows.LoadFromBytes(AudioXml({{"Ann", "Sky"}, {"ann", "Rain"}}));
    SessionCatalogue video({"filename"}, false);
    video.Open(rows.Clone());
    video.FilterBy("Artist", "ann");
    EXPECT_EQ(video.Rows().RecordCount(), 1);
    video.Search("SKY");
    EXPECT_EQ(video.Rows().RecordCount(), 1);
    video.FilterBy("Artist", "ann");
    EXPECT_EQ(video.Rows().RecordCount(), 2);
}

// The catalogue was never opened: each call returns without effect, MoveBy returns 0, and Locate
// finds nothing.
TEST(SessionCatalogueSearch, EveryMoveDoesNothingOnAClosedCatalogue) {
    SessionCatalogue image({"filename"}, false);
    image.Search("x");
    image.FilterBy("Category", "y");
    image.SetIndex("Filename");
    image.First();
    image.Next();
    EXPECT_EQ(image.MoveBy(5), 0);
    EXPECT_FALSE(image.Locate("1"));
}

TEST(SharedCatalogues, SessionsShareRowsAndNewSessionsSeeAChangedFile) {
    testsupport::TempFolder folder;
    folder.Write("Audio.xml", AudioXml({{"Ann", "One"}}));
    SessionCatalogues shared(folder.path());
    auto first = shared.Clone(SessionCatalogues::Table::Audio);
    auto second = shared.Clone(SessionCatalogues::Table::Audio);
    // Clones taken from the same load report the same generation.
    EXPECT_EQ(first.Generation(), second.Generation());
    EXPECT_EQ(first.RecordCount(), 1);
    std::filesystem::last_write_time(folder / "Audio.xml", std::filesystem::file_time_type::clock::now() -
                                                              std::chrono::hours(1));
    folder.Write("Audio.xml", AudioXml({{"Ann", "One"}, {"Bo", "Two"}}));
    // The clone taken after the file changed holds two rows, while the earlier clone keeps its
    // one.
    auto third = shared.Clone(SessionCatalogues::Table::Audio);
    EXPECT_EQ(third.RecordCount(), 2);
    EXPECT_EQ(first.RecordCount(), 1) << "a session's catalogue changed under it";
    // There is no Image.xml, so an image clone is either inactive or empty.
    EXPECT_FALSE(shared.Clone(SessionCatalogues::Table::Image).Active() &&
                 shared.Clone(SessionCatalogues::Table::Image).RecordCount() != 0);
}

using StreamAddress = WebSessionTest;

// A machine with no address but loopback names no "0.0.0.0" to players: the pages give the
// address they were requested on (the in-process session's is 127.0.0.1).
TEST_F(StreamAddress, WithoutALanAddressThePagesGiveTheAddressTheyCameInOn) {
    Start({{.name = "dave", .password = "pw"}});
    TDataModule1& data = InProcessSession("dave");
    data.LanIP = "0.0.0.0";
    EXPECT_EQ(data.GetStreamBase(22222, "127.0.0.1"), "mms://127.0.0.1:22222");
    EXPECT_EQ(data.GetHttpBase(80, "127.0.0.1"), "http://127.0.0.1");
    data.StreamBasePublic = "mms://1.2.3.4";
    EXPECT_EQ(data.GetStreamBase(22222, "8.8.8.8"), "mms://1.2.3.4:22222") << "an outside player gets the public host";
    // With a real LAN address, a client sharing its first eleven characters gets the LAN base
    // again.
    data.LanIP = "192.168.1.10";
    data.StreamBaseLan = "mms://192.168.1.10";
    EXPECT_EQ(data.GetStreamBase(22222, "192.168.1.12"), "mms://192.168.1.10:22222") << "the LAN address still wins";
}

// The audio page's stream address, as a browser on loopback reads it, names an address it
// reached the server on (the LAN address when the machine has one), never "0.0.0.0".
TEST_F(StreamAddress, TheAudioPageNamesAReachableAddress) {
    Start({{.name = "erin", .password = "pw", .port = 22222, .access = {"AudioAccess"}}});
    auto browser = SignedIn("erin", "pw");
    ASSERT_EQ(browser->Menu("Audio"), 200);
    EXPECT_FALSE(browser->Shows("mms://0.0.0.0")) << browser->Page();
    // The page may name loopback or the controller's LAN address; either one reaches the server.
    EXPECT_TRUE(browser->Shows("mms://127.0.0.1:22222/") || browser->Shows("mms://" + controller->LanIP() + ":22222/"))
        << browser->Page();
}

// Builds a data module of its own on the running controller, with dave's settings, so that pop-up
// pages are written into the test folder's Files directory.
class PopupPages : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        Start({{.name = "dave", .password = "pw"}, {.name = "erin", .password = "pw"}});
        data = std::make_unique<TDataModule1>(*controller);
        data->AppFolder = AppPaths().AppPath;
        data->Settings = std::make_unique<TUserSettings>("dave");
    }
    std::unique_ptr<TDataModule1> data;
};

TEST_F(PopupPages, TheThemesTemplateGetsTheStreamAddress) {
    data->WriteAudioPopupPage("$aud1001.htm", "mms://192.168.1.10:22222/");
    const std::string page = ReadFile("Files/$aud1001.htm");
    EXPECT_NE(page.find("href=\"mms://192.168.1.10:22222/\""), std::string::npos) << page;
    // The theme template's placeholder must be gone once the address is written in.
    EXPECT_EQ(page.find("[url]"), std::string::npos);
}

TEST_F(PopupPages, APlaceholderInAnyCaseIsReplaced) {
    // The template's placeholders are spelt "[URL]" and "[Url]", and both are replaced, so
    // matching ignores case.
    folder.Write("Files/mine.htm", "<p>[URL]</p><a href=\"[Url]\">x</a>");
    data->Settings->FColorTheme.VideoPopupFile = "mine.htm";
    data->WriteVideoPopupPage("$vidx1001.htm", "mms://1.2.3.4");
    EXPECT_EQ(ReadFile("Files/$vidx1001.htm"), "<p>mms://1.2.3.4</p><a href=\"mms://1.2.3.4\">x</a>");
}

TEST_F(PopupPages, WithoutATemplateTheBuiltInPageIsWritten) {
    // An empty template name and a name with no file both fall back to the built-in page.
    data->Settings->FColorTheme.VideoPopupFile = "";
    data->Settings->FColorTheme.AudioPopupFile = "missing.htm";
    data->WriteVideoPopupPage("$vidx1001.htm", "mms://1.2.3.4:8080/");
    data->WriteAudioPopupPage("$aud1001.htm", "mms://1.2.3.4:8080/");
    const std::string video = ReadFile("Files/$vidx1001.htm");
    const std::string audio = ReadFile("Files/$aud1001.htm");
    // rfind from position 0 checks that the page begins with this header, whose lines end in CRLF.
    EXPECT_EQ(video.rfind("<html>\r\n<head>\r\n<title> Media Player </title>", 0), 0u);
    EXPECT_NE(video.find("<PARAM NAME=\"filename\" VALUE=\"mms://1.2.3.4:8080/\">"), std::string::npos);
    EXPECT_NE(video.find("WIDTH=350 HEIGHT=444"), std::string::npos);
    EXPECT_NE(audio.find("WIDTH=350 HEIGHT=144"), std::string::npos);
    EXPECT_NE(audio.find("width=350 height=344"), std::string::npos);
}

TEST_F(PopupPages, GeneratedFilesGoOnlyToASignedInSession) {
    data->WriteAudioPopupPage("$aud1001.htm", "mms://1.2.3.4/");
    Browser stranger(port);
    // Without a session a generated "$" file is refused, while an ordinary file such as help.htm
    // is still served.
    EXPECT_EQ(stranger.GetFile("/files/$aud1001.htm"), 403);
    EXPECT_EQ(stranger.GetFile("/files/help.htm"), 200);
    // Anyone gets a live session from the start page; a user's pop-up (named after the user's
    // number, and naming the personal stream) is not for whoever asks for one.
    ASSERT_EQ(stranger.Start(), 200);
    EXPECT_EQ(stranger.GetFile("/files/$aud1001.htm"), 403);
    // "%24" is the encoded dollar sign; neither encoding nor upper case changes the refusal.
    EXPECT_EQ(stranger.GetFile("/files/%24AUD1001.HTM"), 403);
    auto browser = SignedIn("dave", "pw");
    EXPECT_EQ(browser->GetFile("/files/$aud1001.htm"), 200);
    EXPECT_EQ(browser->GetFile("/files/%24AUD1001.HTM"), 200);
    // Another signed-in user does not get it either.
    data->WriteVideoPopupPage("$vidx1001.htm", "mms://1.2.3.4/");
    auto other = SignedIn("erin", "pw");
    EXPECT_EQ(other->GetFile("/files/$aud1001.htm"), 403);
    EXPECT_EQ(other->GetFile("/files/$vidx1001.htm"), 403);
    EXPECT_EQ(other->GetFile("/files/help.htm"), 200);
}

} // namespace
