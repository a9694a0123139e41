// The audio and video pages over HTTP on 127.0.0.1 with the real server: browsing categories
// whose values hold quotes, "%", markup, "\" and ":", paging, searching, sorting, opening a
// playlist and playing from it and from the library on the user's personal stream, Now
// Playing, and the play-mode boxes.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "CategoryLists.h"
#include "StationThread.h"
#include "UserSettings.h"
#include "support/Loopback.h"

#include "web/HtmlEscape.h"

#include <optional>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// Dotted control paths that each click posts as its event source. kFrame and kBar are prefixes
// that a control's own name is appended to, as in kFrame + "imgfSearch". The video page has its
// own tree and grid paths (RegionLeft rather than IWLeftRegion), so audio paths do not reach its
// controls.
constexpr const char* kTree = "RegionMain.IWLeftRegion.IWTreeView1";
constexpr const char* kLibrary = "RegionMain.RegionClient.IWRegion1.IWDBGrid1";
constexpr const char* kList = "RegionMain.RegionClient.IWRegion1.iwDBGList";
constexpr const char* kFrame = "RegionMain.frameNaviGrid.IWFrameRegion.";
constexpr const char* kBar = "RegionMain.IWRegion2.";
constexpr const char* kVideoTree = "RegionMain.RegionLeft.IWTreeView1";
constexpr const char* kVideoLibrary = "RegionMain.RegionClient.IWDBGrid1";

// One audio catalogue row: artist is the category value that the tests filter and sort on, and
// song is the text SongsShown reads back from the library grid.
struct Song {
    std::string artist;
    std::string song;
};

// Artists that must be taken as plain values: a quote, "%", markup, "\" and ":".
const std::vector<Song> kSongs = {
    {"O'Hara", "Quoted"},        {"100% Pure", "Percent"},     {"<script>x()</script>", "Marked"},
    {"Live: Paris\\Tour", "Cut"}, {"AC/DC", "Slashed"},         {"Plain", "First plain"},
    {"Plain", "Second plain"},
};

// Escapes a value for a catalogue attribute, so quotes, "<" and "&" in names reach the server as
// data; the loader must unescape them for the artist to read back as written.
std::string Attribute(const std::string& text) {
    return platform::web::EscapeHtml(text);
}

// Builds the audio catalogue: a fixed field list, then one ROW per song. Row_ID counts from 1 in
// list order, and the file is s<Row_ID>.wav under `folder`. For example, kSongs' seventh entry,
// "Second plain", gets Row_ID 7 and s7.wav, which is what FStartIndex "7" and FStartFile are
// checked against later. No row sets Length.
std::string AudioXml(const std::vector<Song>& songs, const std::filesystem::path& folder) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Artist" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Song" fieldtype="string" WIDTH="100"/><FIELD attrname="Album" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Year" fieldtype="string" WIDTH="10"/><FIELD attrname="Genre" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="Length" fieldtype="string" WIDTH="20"/><FIELD attrname="FileName" fieldtype="string" WIDTH="300"/>)"
        R"(<FIELD attrname="FullPath" fieldtype="string" WIDTH="1300"/></FIELDS><PARAMS/></METADATA><ROWDATA>)";
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // Every row gets Genre "Pop" and Year "2001", so the Genre list has exactly one value.
        // Album is "Album " plus the row number, so each album is distinct.
        xml += "<ROW Row_ID=\"" + n + "\" Artist=\"" + Attribute(songs[i].artist) + "\" Song=\"" +
               Attribute(songs[i].song) + "\" Album=\"Album " + n + "\" Year=\"2001\" Genre=\"Pop\" FileName=\"s" +
               n + ".wav\" FullPath=\"" + Attribute((folder / ("s" + n + ".wav")).string()) + "\"/>";
    }
    // The closing tags end the ROWDATA opened in the header, so an empty song list still gives a
    // complete packet.
    return xml + "</ROWDATA></DATAPACKET>";
}

// One video catalogue row. length is a fixed-width "hh:mm:ss" string, so sorting it as text also
// sorts by duration.
struct Video {
    std::string file;
    std::string category;
    std::string length;
};

// Files, categories and lengths that each sort differently.
const std::vector<Video> kVideos = {
    {"holiday.avi", "Family", "00:01:00"}, {"quote.avi", "Bob's \"best\"", "00:00:05"}, {"cats.avi", "Family", "00:10:00"}};

// Builds the video catalogue the same way as AudioXml: Row_ID from 1 in list order, Fullpath as
// folder/file. In kVideos, cats.avi is third, so its Row_ID 3 is the FStartIndex "3" expected when
// it plays.
std::string VideoXml(const std::vector<Video>& videos, const std::filesystem::path& folder) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Filename" fieldtype="string" WIDTH="300"/>)"
        R"(<FIELD attrname="Category" fieldtype="string" WIDTH="100"/><FIELD attrname="Length" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/></FIELDS><PARAMS/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& video : videos) {
        // Length goes in unescaped; file and category are escaped so that the quotes in "Bob's
        // \"best\"" stay inside the attribute.
        xml += "<ROW Row_ID=\"" + std::to_string(id++) + "\" Filename=\"" + Attribute(video.file) + "\" Category=\"" +
               Attribute(video.category) + "\" Length=\"" + video.length + "\" Fullpath=\"" +
               Attribute((folder / video.file).string()) + "\"/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

// The songs the audio library grid shows, in order (each row links its song and file name).
std::vector<std::string> SongsShown(const std::string& page) {
    // Each library row holds two links, the song and then its file name, so taking every other
    // link text from index 0 keeps only the songs. A grid with no rows gives an empty list.
    const auto texts = LinkTexts(GridHtml(page, kLibrary), kLibrary);
    std::vector<std::string> songs;
    for (std::size_t i = 0; i < texts.size(); i += 2)
        songs.push_back(texts[i]);
    return songs;
}

// Fixture with one user, alice, who has audio and video rights on a free loopback port. SetUp
// writes both catalogues from Songs() and Videos(), so subclasses change what the server loads
// only by overriding those two methods.
class AudioVideoPages : public WebSessionTest {
protected:
    // The base SetUp runs first. The catalogues and category lists are written before Start, so
    // the server started there finds them. Songs() and Videos() are called here rather than in a
    // constructor, so the virtual calls reach the subclass overrides.
    void SetUp() override {
        WebSessionTest::SetUp();
        music = folder / "Music";
        std::filesystem::create_directories(music);
        folder.Write("Audio.xml", AudioXml(Songs(), music));
        folder.Write("video.xml", VideoXml(Videos(), music));
        WriteCategoryLists(folder.path());
        Start({{.name = "alice", .password = "pw", .port = testsupport::FreeLoopbackPort(),
                .access = {"AudioAccess", "VideoAccess"}}});
    }

    // Clicks the link of `path` that shows `text`; -2 when the page shows none.
    int ClickLink(Browser& browser, const std::string& path, const std::string& text) {
        // LinkArgument finds the event argument of the link under `path` that shows `text`. When
        // there is none, -2 comes back; no HTTP status has that value, so ASSERT_EQ(..., 200)
        // fails and shows it.
        const auto argument = LinkArgument(browser.Page(), path, text);
        return argument ? browser.Click(path, *argument) : -2;
    }

    // Writes a playlist of `entries` and the user's list naming it (and a missing one).
    std::filesystem::path WritePlaylist(const std::vector<std::string>& entries) {
        // Each entry becomes an absolute path under `music` on its own CRLF-ended line; no such
        // audio file is written.
        std::string m3u;
        for (const auto& entry : entries)
            m3u += (music / entry).string() + "\r\n";
        folder.Write("Lists/mix.m3u", m3u);
        // The user's list has three lines: mix.m3u, an empty line, and gone.pls, which is never
        // written. These become the tree items "mix.m3u", "" and "gone.pls".
        folder.Write("Users/alice/AudioPlayList.lst",
                     (folder / "Lists" / "mix.m3u").string() + "\r\n\r\n" + (folder / "Lists" / "gone.pls").string() + "\r\n");
        return folder / "Lists" / "mix.m3u";
    }

    // The first client entry. With alice as the fixture's only user, the tests read her stream
    // thread from it; at() throws if there is no entry.
    ClientObject& Entry() { return *Entries().at(0); }

    // The songs and videos of the catalogues the server starts with.
    virtual std::vector<Song> Songs() const { return kSongs; }
    virtual std::vector<Video> Videos() const { return kVideos; }

    // Types `text` into the search box and searches.
    int Search(Browser& browser, const std::string& text) {
        // The search text and the click on the search picture go in one request, as a browser
        // posts the edit with the event.
        return browser.Click(std::string(kFrame) + "imgfSearch", "", {{std::string(kFrame) + "IWESearch", text}});
    }

    // The folder that every catalogue path points into. It is created empty.
    std::filesystem::path music;
};

// Artists in scripts with case of their own, as UTF-16 tags bring them into a catalogue.
class AudioPageInEveryScript : public AudioVideoPages {
protected:
    // The Latin "Plain" row sits beside the other scripts, so a search for Cyrillic, Greek or
    // Polish text shows it must not match everything.
    std::vector<Song> Songs() const override {
        return {{"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0 \xD0\xB4\xD0\xBE\xD0\xBC\xD0\xBE\xD0\xB9", "Cyrillic"}, // Дорога домой
                {"\xCE\xA3\xCE\xBA\xCE\xB9\xCE\xAC", "Greek"},                                            // Σκιά
                {"\xC5\xBB\xC3\xB3\xC5\x82w", "Polish"},                                                  // Żółw
                {"Plain", "Latin"}};
    }
};

// The same names in both of Unicode's spellings (an accented letter as one character, NFC, or
// as the letter and its combining accent, NFD), and a name that folds to more letters.
class PagesInTwoSpellings : public AudioVideoPages {
protected:
    // The NFC and NFD rows of one name store different bytes. The plain "cafe" row is there to
    // show that an unaccented search must not find the accented rows.
    std::vector<Song> Songs() const override {
        return {{"Caf\xC3\xA9 del Mar", "C-NFC"},                 // Café
                {"Cafe\xCC\x81 del Mar", "C-NFD"},                // e + U+0301
                {"cafe", "C-plain"},
                {"No\xC3\xABl", "N-NFC"},                          // Noël
                {"Noe\xCC\x88l", "N-NFD"},
                {"Stra\xC3\x9F" "e", "Street"},                       // Straße
                {"ti\xE1\xBA\xBFng vi\xE1\xBB\x87t", "V-NFC"}}; // tiếng việt
    }
    // Video names in both spellings plus a plain one, searched through the same search frame on
    // the video page.
    std::vector<Video> Videos() const override {
        return {{"Caf\xC3\xA9.avi", "Family", "00:00:01"}, {"Cafe\xCC\x81 noir.avi", "Family", "00:00:02"},
                {"cafe.avi", "Family", "00:00:03"}};
    }
};

// Names in many scripts, accented and in both cases, in no order.
class AudioPageWithAMixedList : public AudioVideoPages {
protected:
    // Each label names the group of the row's artist and its place in the expected ascending
    // order, so the expected lists below can be read from the labels.
    std::vector<Song> Songs() const override {
        return {{"zebra", "Z1"}, {"\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Z2"}, {"\xC4\xB0stanbul", "I2"},
                {"istanbul", "I1"}, {"Banana", "B"}, {"\xC3\xA9" "clair", "E3"}, {"eclair", "E1"}, {"Eclair", "E2"},
                {"apple", "A2"}, {"Apple", "A3"}, {"\xC3\x84pfel", "A1"}, {"Caf\xC3\xA9", "C2"},
                {"Cafe\xCC\x81", "C3"}, {"cafe", "C1"}, {"Stra\xC3\x9F" "e", "S2"}, {"Strasse", "S1"},
                {"\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82", "G"},
                {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "R"}, {"\xE5\xA4\x9C\xE7\xA9\xBA", "H"}};
    }
};

// The landing page must be the audio page. The pop-up player file must name the port of alice's
// own stream. The Artist list must show markup as text, show "Live: Paris\Tour" only after its
// last backslash, and keep "AC/DC" whole.
TEST_F(AudioVideoPages, CategoryValuesAreShownEscapedCutAfterBackslashOrColonAndFilterAsWholeValues) {
    auto browser = SignedIn("alice", "pw");
    ASSERT_TRUE(browser->Shows("All Audio")) << "the landing page is not the audio page";
    const std::string popup = ReadFile("Files/$aud1001.htm");
    EXPECT_NE(popup.find(":" + std::to_string(Entries().at(0)->FPort) + "/\""), std::string::npos)
        << "the pop-up player does not play the user's stream: " << popup;
    // The tree click fills the category list grid (kList) with the artists. Only that grid is
    // inspected, so markup elsewhere on the page does not count.
    ASSERT_EQ(ClickLink(*browser, kTree, "Artist"), 200);
    const std::string list = GridHtml(browser->Page(), kList);
    EXPECT_EQ(list.find("<script>"), std::string::npos) << "a tag reached the page as markup";
    EXPECT_NE(list.find("&lt;script&gt;x()&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(list.find(">Tour</a>"), std::string::npos) << "\"Live: Paris\\Tour\" is shown after its last \\";
    EXPECT_NE(list.find(">AC/DC</a>"), std::string::npos) << "a slash does not cut a category value";

    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"O'Hara", {"Quoted"}},    {"100% Pure", {"Percent"}}, {"<script>x()</script>", {"Marked"}},
        {"Tour", {"Cut"}},         {"AC/DC", {"Slashed"}},     {"Plain", {"First plain", "Second plain"}},
    };
    // The Artist list is clicked again before each value, so the link argument comes from a fresh
    // list and not from the grid the previous filter left. "Plain" shows that a click filters on
    // the whole value, giving both of its songs in stored order.
    for (const auto& [shown, songs] : cases) {
        ASSERT_EQ(ClickLink(*browser, kTree, "Artist"), 200);
        ASSERT_EQ(ClickLink(*browser, kList, shown), 200) << shown;
        EXPECT_EQ(SongsShown(browser->Page()), songs) << shown;
    }
}

// Every row's genre is "Pop", so the list has one link after a blank first row with no link.
TEST_F(AudioVideoPages, TheFirstRowOfACategoryListIsBlankAndAPlaylistsClickOnAStaleListDoesNothing) {
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(ClickLink(*browser, kTree, "Genre"), 200);
    const std::string list = GridHtml(browser->Page(), kList);
    EXPECT_EQ(LinkTexts(list, kList), std::vector<std::string>{"Pop"}) << "the blank row offers a link";
    EXPECT_NE(list.find("<td>&#9658;</td><td style=\"width:15px\">&nbsp;</td><td>&nbsp;</td></tr>"), std::string::npos)
        << "no blank first row: " << list;
    // The Pop argument is taken from the Genre list and then posted after the tree has switched to
    // Playlists. The stale click must leave the library grid empty.
    const auto pop = LinkArgument(browser->Page(), kList, "Pop");
    ASSERT_TRUE(pop);
    ASSERT_EQ(ClickLink(*browser, kTree, "Playlists"), 200);
    ASSERT_EQ(browser->Click(kList, *pop), 200);
    EXPECT_EQ(GridHtml(browser->Page(), kLibrary), "")
        << "the library grid came back";
}

// Lowercase "o'hara" finds "O'Hara", so the search ignores case. "%" finds only "100% Pure" and
// "'" only O'Hara, so both are matched as plain characters and not as patterns.
TEST_F(AudioVideoPages, SearchTakesQuotesPercentAndMarkupAsText) {
    auto browser = SignedIn("alice", "pw");
    const std::string edit = std::string(kFrame) + "IWESearch";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"o'hara", {"Quoted"}}, {"100%", {"Percent"}}, {"<SCRIPT>", {"Marked"}}, {"%", {"Percent"}}, {"'", {"Quoted"}},
    };
    for (const auto& [text, songs] : cases) {
        ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfSearch", "", {{edit, text}}), 200);
        EXPECT_EQ(SongsShown(browser->Page()), songs) << text;
    }
}

// Search ignores the case of every script's letters, not only of Latin ones.
TEST_F(AudioPageInEveryScript, SearchFindsNamesWhateverTheCaseTyped) {
    // Each case posts one search and compares the songs shown in catalogue order. An empty
    // expected list means the search showed no row at all.
    auto browser = SignedIn("alice", "pw");
    const std::string edit = std::string(kFrame) + "IWESearch";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", {"Cyrillic"}}, // Дорога
        {"\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", {"Cyrillic"}}, // дорога
        {"\xD0\x94\xD0\x9E\xD0\xA0\xD0\x9E\xD0\x93\xD0\x90", {"Cyrillic"}}, // ДОРОГА
        {"\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC", {"Greek"}},                         // σκιά
        {"\xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", {"Greek"}},                         // ΣΚΙΆ
        {"\xC5\xBC\xC3\xB3\xC5\x82w", {"Polish"}},                                 // żółw
        {"\xC5\xBB\xC3\x93\xC5\x81W", {"Polish"}},                                 // ŻÓŁW
        {"\xD0\xB4\xD0\xBE\xD0\xBC\xD0\x90", {}},                                 // домА: not there
    };
    for (const auto& [text, songs] : cases) {
        ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfSearch", "", {{edit, text}}), 200);
        EXPECT_EQ(SongsShown(browser->Page()), songs) << text;
    }
}

// What is typed finds what looks the same, whichever spelling either side uses.
TEST_F(PagesInTwoSpellings, SearchFindsBothSpellingsAndFullyFoldedCase) {
    // Typed text in either spelling and in either case must find both stored spellings of a name.
    // "strasse" finds Straße, so case folding maps ß to "ss" rather than letter by letter.
    auto browser = SignedIn("alice", "pw");
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"caf\xC3\xA9", {"C-NFC", "C-NFD"}},                   // café typed as one character
        {"CAFE\xCC\x81", {"C-NFC", "C-NFD"}},                  // CAFÉ typed with a combining accent
        {"cafe", {"C-plain"}},                                     // accents count
        {"no\xC3\xABl", {"N-NFC", "N-NFD"}},
        {"NOE\xCC\x88L", {"N-NFC", "N-NFD"}},
        {"strasse", {"Street"}},
        {"STRASSE", {"Street"}},
        {"STRA\xE1\xBA\x9E" "E", {"Street"}},                        // capital ẞ
        {"tie\xCC\x82\xCC\x81ng vie\xCC\xA3\xCC\x82t", {"V-NFC"}}, // tiếng việt typed in NFD
    };
    for (const auto& [text, songs] : cases) {
        ASSERT_EQ(Search(*browser, text), 200);
        EXPECT_EQ(SongsShown(browser->Page()), songs) << text;
    }

    // The same checks on the video page. Its grid links only the file name, so the link texts are
    // compared directly.
    ASSERT_EQ(browser->Menu("Video"), 200);
    const auto videos = [&] { return LinkTexts(GridHtml(browser->Page(), kVideoLibrary), kVideoLibrary); };
    const std::vector<std::pair<std::string, std::vector<std::string>>> videoCases = {
        {"caf\xC3\xA9", {"Caf\xC3\xA9.avi", "Cafe\xCC\x81 noir.avi"}},
        {"CAFE\xCC\x81 NOIR", {"Cafe\xCC\x81 noir.avi"}},
        {"cafe", {"cafe.avi"}},
    };
    for (const auto& [text, files] : videoCases) {
        ASSERT_EQ(Search(*browser, text), 200);
        EXPECT_EQ(videos(), files) << text;
    }
}

// A title click sorts in Unicode's root order: letters, then accents, case only between texts
// otherwise equal, both spellings of one name together; the next click on it reverses that.
TEST_F(AudioPageWithAMixedList, TheArtistTitleSortsInTheRootOrderBothWays) {
    // The first click on the Artist title sorts ascending and the second descending. imgfFirst
    // follows each click because the grid starts at the current row, which keeps its place through
    // a sort.
    auto browser = SignedIn("alice", "pw");
    const std::vector<std::string> ascending = {"A1", "A2", "A3", "B",  "C1", "C2", "C3", "E1", "E2", "E3",
                                                "I1", "I2", "S1", "S2", "Z1", "Z2", "G",  "R",  "H"};
    // The two spellings of Café sort as one and keep their stored order either way.
    const std::vector<std::string> descending = {"H",  "R",  "G",  "Z2", "Z1", "S2", "S1", "I2", "I1", "E3",
                                                 "E2", "E1", "C2", "C3", "C1", "B",  "A3", "A2", "A1"};
    // Looping over pointers to the two lists keeps one click per pass, so the second pass is the
    // second click on the same title.
    for (const auto* expected : {&ascending, &descending}) {
        const auto title = LinkArgument(browser->Page(), kLibrary, "Artist");
        ASSERT_TRUE(title);
        ASSERT_EQ(browser->Click(kLibrary, *title), 200);
        ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
        EXPECT_EQ(SongsShown(browser->Page()), *expected);
    }
}

// Each title of the video page sorts by its field ascending, and clicked again descending;
// another title starts ascending again. A search's rows sort the same way.
TEST_F(AudioVideoPages, EachVideoTitleSortsBothWays) {
    // An empty video list for alice, written before she signs in.
    folder.Write("Users/alice/VideoPlayList.lst", "");
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(browser->Menu("Video"), 200);
    // Each call reads the page the browser holds at that moment, so it sees the grid after the
    // latest click.
    const auto videos = [&] { return LinkTexts(GridHtml(browser->Page(), kVideoLibrary), kVideoLibrary); };
    struct Case {
        const char* title;
        std::vector<std::string> ascending;
        std::vector<std::string> descending;
    };
    // ID# sorts by Row_ID: holiday 1, quote 2, cats 3. Length sorts as text, which is right here
    // because every length has the form "hh:mm:ss": quote 00:00:05, holiday 00:01:00, cats
    // 00:10:00.
    const Case cases[] = {
        {"Video", {"cats.avi", "holiday.avi", "quote.avi"}, {"quote.avi", "holiday.avi", "cats.avi"}},
        // Bob's "best" before Family; the two Family rows keep their stored order.
        {"Category", {"quote.avi", "holiday.avi", "cats.avi"}, {"holiday.avi", "cats.avi", "quote.avi"}},
        {"Length", {"quote.avi", "holiday.avi", "cats.avi"}, {"cats.avi", "holiday.avi", "quote.avi"}},
        {"ID#", {"holiday.avi", "quote.avi", "cats.avi"}, {"cats.avi", "quote.avi", "holiday.avi"}},
    };
    for (const auto& c : cases) {
        for (const auto* expected : {&c.ascending, &c.descending}) {
            const auto title = LinkArgument(browser->Page(), kVideoLibrary, c.title);
            ASSERT_TRUE(title) << c.title;
            ASSERT_EQ(browser->Click(kVideoLibrary, *title), 200) << c.title;
            ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
            EXPECT_EQ(videos(), *expected) << c.title;
        }
    }
    // "O" matches holiday.avi and quote.avi but nothing of cats.avi, so the search keeps two rows.
    // The title argument comes from the search page and is posted twice, so the search's rows sort
    // both ways.
    ASSERT_EQ(Search(*browser, "O"), 200);
    const auto title = LinkArgument(browser->Page(), kVideoLibrary, "Video");
    ASSERT_TRUE(title);
    ASSERT_EQ(browser->Click(kVideoLibrary, *title), 200);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
    EXPECT_EQ(videos(), (std::vector<std::string>{"holiday.avi", "quote.avi"}));
    ASSERT_EQ(browser->Click(kVideoLibrary, *title), 200);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
    EXPECT_EQ(videos(), (std::vector<std::string>{"quote.avi", "holiday.avi"}));
}

// Now Playing before any play must leave the list grid empty. The empty tree item must show
// nothing, gone.pls must give an empty list, and mix.m3u must list its three names.
TEST_F(AudioVideoPages, AThirdPlaylistEntryStartsAtIndexTwoAndNowPlayingMarksTheCurrentEntry) {
    const auto playlist = WritePlaylist({"one.wav", "two.wav", "three.wav"});
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(ClickLink(*browser, kTree, "Now Playing"), 200);
    EXPECT_EQ(GridHtml(browser->Page(), kList), "") << "Now Playing before any play changed the page";
    // The list's lines: the playlist, an empty line (an item whose click does nothing) and a
    // missing file (an empty list).
    EXPECT_EQ(LinkTexts(browser->Page(), kTree),
              (std::vector<std::string>{"All Audio", "Artist", "Album", "Genre", "Year", "Now Playing",
                                        "Playlists", "mix.m3u", "", "gone.pls"}));
    ASSERT_EQ(ClickLink(*browser, kTree, ""), 200);
    EXPECT_EQ(GridHtml(browser->Page(), kList), "") << "the empty line's item showed a list";
    ASSERT_EQ(ClickLink(*browser, kTree, "gone.pls"), 200);
    EXPECT_TRUE(LinkTexts(GridHtml(browser->Page(), kList), kList).empty());
    ASSERT_EQ(ClickLink(*browser, kTree, "mix.m3u"), 200);
    EXPECT_EQ(LinkTexts(GridHtml(browser->Page(), kList), kList),
              (std::vector<std::string>{"one.wav", "two.wav", "three.wav"}));

    // Clicking the third entry starts a playlist stream. Its FStartIndex counts playlist entries
    // from 0, so three.wav gives "2".
    ASSERT_EQ(ClickLink(*browser, kList, "three.wav"), 200);
    ClientObject& entry = Entry();
    ASSERT_TRUE(entry.FStationThread) << "Play started no stream";
    TStationThread& stream = *entry.FStationThread;
    {
        // The stream's fields are read under its own mutex, since its thread may be writing them.
        std::lock_guard lock(stream.Mutex());
        EXPECT_EQ(stream.FStartIndex, "2");
        EXPECT_EQ(stream.FRecord.Playlist, playlist.string());
        EXPECT_EQ(stream.FRecord.ServerType, "Audio");
        EXPECT_FALSE(stream.FFromLibrary);
    }
    // Waits for the thread to create its station before FStation is written below.
    ASSERT_TRUE(Eventually([&] { return HasStation(stream); }));
    {
        std::lock_guard lock(stream.Mutex());
        // Moving the station's index stands for playback reaching entry 1. Now Playing must then
        // mark two.wav and start the grid there, so one.wav must not come after the mark.
        stream.FStation->FCurrentIndex = 1;  // the stream has moved on to "two.wav"
    }
    // Leaving for All Audio and coming back makes Now Playing build its list anew from the running
    // stream.
    ASSERT_EQ(ClickLink(*browser, kTree, "All Audio"), 200);
    ASSERT_EQ(ClickLink(*browser, kTree, "Now Playing"), 200);
    const std::string list = GridHtml(browser->Page(), kList);
    const auto marked = list.find("background-color:#FFE9A8");
    ASSERT_NE(marked, std::string::npos) << "no row marked";
    EXPECT_NE(list.find("two.wav", marked), std::string::npos);
    EXPECT_EQ(list.find("one.wav", marked), std::string::npos) << "the grid does not start at the current entry";
}

// The playlist is opened, then the Album list replaces it. Play must not play the playlist that is
// no longer shown, yet the page still shows the playing picture, which Stop must remove.
TEST_F(AudioVideoPages, PlayFromAListOfCategoryValuesDoesNotPlayThePlaylistChosenBefore) {
    WritePlaylist({"one.wav", "two.wav"});
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(ClickLink(*browser, kTree, "mix.m3u"), 200);
    ASSERT_EQ(ClickLink(*browser, kTree, "Album"), 200);
    ASSERT_NE(GridHtml(browser->Page(), kList).find("Album 1"), std::string::npos);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfPlay"), 200);
    EXPECT_FALSE(Entry().FStationThread) << "the playlist no longer shown was played";
    EXPECT_NE(browser->Page().find("/files/playing.gif"), std::string::npos) << "the page is marked as playing all the same";
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfStop"), 200);
    EXPECT_EQ(browser->Page().find("/files/playing.gif"), std::string::npos) << "Stop left the playing picture";
}

// Artist "Plain" narrows the library to two rows. Clicking "Second plain" plays from the library
// with FStartIndex "7", its Row_ID, and s7.wav as the start file, and it passes the artist filter
// to the stream.
TEST_F(AudioVideoPages, ALibrarySelectionPlaysFromTheClickedRowAndNowPlayingReturnsToIt) {
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(ClickLink(*browser, kTree, "Artist"), 200);
    ASSERT_EQ(ClickLink(*browser, kList, "Plain"), 200);
    ASSERT_EQ(ClickLink(*browser, kLibrary, "Second plain"), 200);
    ClientObject& entry = Entry();
    ASSERT_TRUE(entry.FStationThread);
    TStationThread& stream = *entry.FStationThread;
    {
        std::lock_guard lock(stream.Mutex());
        EXPECT_TRUE(stream.FFromLibrary);
        EXPECT_EQ(stream.FStartIndex, "7");
        EXPECT_EQ(stream.FStartFile, (music / "s7.wav").string());
        EXPECT_TRUE(stream.FLibraryFilter.has_value()) << "the artist's selection was not passed";
    }
    ASSERT_TRUE(Eventually([&] { return HasStation(stream); }));
    {
        std::lock_guard lock(stream.Mutex());
        // 7 is the number the start index of "Second plain" showed. Now Playing must mark that
        // row.
        stream.FStation->FCurrentIndex = 7;
    }
    // Elsewhere in the library, then back to what plays: the artist's rows, row 7 marked.
    ASSERT_EQ(ClickLink(*browser, kTree, "All Audio"), 200);
    // All Audio drops the artist filter on the page (all seven songs) without changing what the
    // stream plays.
    EXPECT_EQ(SongsShown(browser->Page()).size(), kSongs.size());
    ASSERT_EQ(ClickLink(*browser, kTree, "Now Playing"), 200);
    // Now Playing brings back the Plain filter, but the grid starts at the current row, so only
    // "Second plain", the later of the two Plain rows, is shown.
    EXPECT_EQ(SongsShown(browser->Page()), std::vector<std::string>{"Second plain"});
    EXPECT_NE(GridHtml(browser->Page(), kLibrary).find("background-color:#FFE9A8"), std::string::npos);
}

// Each box is checked and then cleared. The running stream's flag must follow each click, the page
// must show the box as it was posted, and uConfig.ini must store RepeatAll and Shuffle but never
// Repeat.
TEST_F(AudioVideoPages, PlayModeBoxesAreSavedExceptRepeatAndReachTheRunningStream) {
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(ClickLink(*browser, kLibrary, "Quoted"), 200);
    ClientObject& entry = Entry();
    ASSERT_TRUE(entry.FStationThread);
    TStationThread& stream = *entry.FStationThread;
    struct Case {
        const char* box;
        // A pointer to each atomic flag member lets one loop read the matching flag of the stream.
        std::atomic<bool> TStationThread::*flag;
        const char* savedKey;  // null: not saved
    };
    const Case cases[] = {{"ckRepeat", &TStationThread::FRepeat, nullptr},
                          {"ckRepeatAll", &TStationThread::FRepeatAll, "RepeatAll"},
                          {"ckShuffle", &TStationThread::FShuffle, "Shuffle"}};
    for (const auto& c : cases) {
        const std::string path = std::string(kBar) + c.box;
        for (bool on : {true, false}) {
            // A cleared box posts no field at all, as a browser omits an unchecked checkbox, so
            // only the checked click carries "on".
            std::map<std::string, std::string> fields;
            if (on)
                fields[path] = "on";
            ASSERT_EQ(browser->Click(path, "", fields), 200) << c.box;
            EXPECT_EQ((stream.*c.flag).load(), on) << c.box;
            const std::string ini = ReadFile("Users/alice/uConfig.ini");
            if (c.savedKey != nullptr) {
                // The key is searched as "RepeatAll=1" or "Shuffle=0" so that a stale opposite
                // value does not pass.
                EXPECT_NE(ini.find(std::string(c.savedKey) + "=" + (on ? "1" : "0")), std::string::npos) << c.box << ini;
            }
            const bool shownChecked =
                browser->Page().find("id=\"" + path + "_box\" value=\"on\" checked") != std::string::npos;
            EXPECT_EQ(shownChecked, on) << c.box;
        }
    }
    // "RepeatAll=" does not contain "Repeat=", so this finds only a saved Repeat key.
    EXPECT_EQ(ReadFile("Users/alice/uConfig.ini").find("Repeat="), std::string::npos) << "Repeat was saved";
}

// Sorting by Artist keeps the current row, the first song ("Quoted"), so the grid shows O'Hara's
// row and the two Plain rows after it. imgfFirst then shows all seven in root order, with the full
// value "Live: Paris\Tour" sorting between AC/DC and O'Hara.
TEST_F(AudioVideoPages, TitleClicksSortAndTheFrameMovesTheListGrid) {
    auto browser = SignedIn("alice", "pw");
    const auto sortBy = LinkArgument(browser->Page(), kLibrary, "Artist");
    ASSERT_TRUE(sortBy);
    ASSERT_EQ(browser->Click(kLibrary, *sortBy), 200);
    // The grid starts at the current row, which stays on its row through the sort.
    EXPECT_EQ(SongsShown(browser->Page()), (std::vector<std::string>{"Quoted", "First plain", "Second plain"}));
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
    // The root order puts symbols ("<") before digits ("100%").
    EXPECT_EQ(SongsShown(browser->Page()),
              (std::vector<std::string>{"Marked", "Percent", "Slashed", "Cut", "Quoted", "First plain", "Second plain"}));

    // The frame's navigation buttons move the category list grid when a category list is shown.
    // Two Next clicks must leave one row fewer than the list showed before.
    ASSERT_EQ(ClickLink(*browser, kTree, "Artist"), 200);
    const auto before = LinkTexts(GridHtml(browser->Page(), kList), kList);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfNext"), 200);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfNext"), 200);
    const auto after = LinkTexts(GridHtml(browser->Page(), kList), kList);
    ASSERT_EQ(after.size() + 1, before.size()) << "the list grid did not start at its next row";
    // Last leaves one row, First restores the first listing, and PageDown, which moves 20 rows,
    // also reaches the single last row because the list holds fewer rows than that.
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfLast"), 200);
    EXPECT_EQ(LinkTexts(GridHtml(browser->Page(), kList), kList).size(), 1u);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfFirst"), 200);
    EXPECT_EQ(LinkTexts(GridHtml(browser->Page(), kList), kList), before);
    ASSERT_EQ(browser->Click(std::string(kFrame) + "imgfPageDown"), 200);
    EXPECT_EQ(LinkTexts(GridHtml(browser->Page(), kList), kList).size(), 1u) << "a page is 20 rows; the list holds fewer";
}

// The video tree lists "Bob's \"best\"" escaped. Clicking a category filters the grid, and the
// "Category" heading leaves the grid as it was. Playing cats.avi starts a Video stream at its
// Row_ID, 3.
TEST_F(AudioVideoPages, TheVideoPageFiltersByItsCategoryTreeAndPlaysAVideoStream) {
    folder.Write("Users/alice/VideoPlayList.lst", "");
    auto browser = SignedIn("alice", "pw");
    ASSERT_EQ(browser->Menu("Video"), 200);
    const auto videos = [&] { return LinkTexts(GridHtml(browser->Page(), kVideoLibrary), kVideoLibrary); };
    EXPECT_EQ(videos(), (std::vector<std::string>{"holiday.avi", "quote.avi", "cats.avi"}));
    EXPECT_EQ(LinkTexts(browser->Page(), kVideoTree),
              (std::vector<std::string>{"All Video", "Now Playing", "Category",
                                        platform::web::EscapeHtml("Bob's \"best\""), "Family", "Playlists"}));
    ASSERT_EQ(ClickLink(*browser, kVideoTree, "Bob's \"best\""), 200);
    EXPECT_EQ(videos(), std::vector<std::string>{"quote.avi"});
    ASSERT_EQ(ClickLink(*browser, kVideoTree, "Category"), 200);
    EXPECT_EQ(videos(), std::vector<std::string>{"quote.avi"}) << "\"Category\" changed the grid";
    ASSERT_EQ(ClickLink(*browser, kVideoTree, "Family"), 200);
    EXPECT_EQ(videos(), (std::vector<std::string>{"holiday.avi", "cats.avi"}));
    ASSERT_EQ(ClickLink(*browser, kVideoLibrary, "cats.avi"), 200);
    ASSERT_TRUE(Entry().FStationThread);
    // The guard holds the stream's mutex to the end of the test, across every read below.
    std::lock_guard lock(Entry().FStationThread->Mutex());
    EXPECT_EQ(Entry().FStationThread->FRecord.ServerType, "Video");
    EXPECT_EQ(Entry().FStationThread->FStartIndex, "3");
    // The page must refer to the video pop-up file; the server writes the file it names.
    EXPECT_NE(browser->Page().find("$vidx1001.htm"), std::string::npos);
}

} // namespace

namespace {

// How Play dispatches: the grid shown, a stream thread there already or not, the playlist
// file gone between showing it and playing from it.
struct PlayCase {
    // A name for each case, used by NamedBy to name the instance.
    const char* what;
    // When set, "Quoted" plays first and its thread's FStartIndex is overwritten with a marker
    // that only a Play reaching that thread can change.
    bool streamFirst;            // a library song plays before the case's own Play
    // LibraryRow clicks "Marked" in the library. PlaylistEntry clicks two.wav in mix.m3u.
    // PlaylistGone does the same but deletes mix.m3u after it is shown and before the click.
    enum { LibraryRow, PlaylistEntry, PlaylistGone } action;
    bool plays;                  // the case's Play reaches the stream
    bool fromLibrary;
    // The FStartIndex expected when the case plays. It is not read when plays is false, because
    // the test returns before that check.
    const char* startIndex;
};

// One library or playlist Play per instance, on a fresh server from the AudioVideoPages SetUp.
class PlayDispatch : public AudioVideoPages, public ::testing::WithParamInterface<PlayCase> {};

// The page must show the playing picture in every case, even when nothing starts. A Play that does
// not reach the stream must either start no thread or leave the marker in place. A Play that does
// reach it must reuse the same thread object when one was running.
TEST_P(PlayDispatch, StartsOrChangesTheStreamAfterTheGridShown) {
    const PlayCase& c = GetParam();
    const auto playlist = WritePlaylist({"one.wav", "two.wav"});
    auto browser = SignedIn("alice", "pw");
    TStationThread* before = nullptr;
    if (c.streamFirst) {
        ASSERT_EQ(ClickLink(*browser, kLibrary, "Quoted"), 200);
        ASSERT_TRUE(Entry().FStationThread);
        before = Entry().FStationThread.get();
        ASSERT_TRUE(Eventually([&] { return HasStation(*before); }));
        // The marker is written under the stream's mutex after the station exists, so the thread's
        // own start has already set the index it writes.
        std::lock_guard lock(before->Mutex());
        before->FStartIndex = "untouched";
    }
    if (c.action == PlayCase::LibraryRow) {
        ASSERT_EQ(ClickLink(*browser, kLibrary, "Marked"), 200);
    } else {
        ASSERT_EQ(ClickLink(*browser, kTree, "mix.m3u"), 200);
        // mix.m3u is deleted after its list is shown, so the click on two.wav uses an argument
        // from a list whose file is gone.
        if (c.action == PlayCase::PlaylistGone)
            std::filesystem::remove(playlist);
        ASSERT_EQ(ClickLink(*browser, kList, "two.wav"), 200);
    }
    EXPECT_NE(browser->Page().find("/files/playing.gif"), std::string::npos) << "the page is not marked as playing";
    ClientObject& entry = Entry();
    if (!c.plays) {
        if (before == nullptr) {
            EXPECT_FALSE(entry.FStationThread) << "a stream was started";
        } else {
            std::lock_guard lock(before->Mutex());
            EXPECT_EQ(before->FStartIndex, "untouched");
        }
        return;
    }
    ASSERT_TRUE(entry.FStationThread);
    if (before != nullptr) {
        EXPECT_EQ(entry.FStationThread.get(), before) << "a second stream thread was made";
    }
    std::lock_guard lock(entry.FStationThread->Mutex());
    EXPECT_EQ(entry.FStationThread->FFromLibrary, c.fromLibrary);
    EXPECT_EQ(entry.FStationThread->FStartIndex, c.startIndex);
    if (!c.fromLibrary) {
        EXPECT_EQ(entry.FStationThread->FRecord.Playlist, playlist.string());
    }
}

// "Marked" is Row_ID 3, giving "3" from the library. two.wav is entry 1 counted from 0, giving "1"
// from the playlist. Both gone cases play nothing, whether or not a stream was running.
INSTANTIATE_TEST_SUITE_P(Table, PlayDispatch, ::testing::Values(
    PlayCase{"library, no stream yet", false, PlayCase::LibraryRow, true, true, "3"},
    PlayCase{"library, stream running", true, PlayCase::LibraryRow, true, true, "3"},
    PlayCase{"playlist, no stream yet", false, PlayCase::PlaylistEntry, true, false, "1"},
    PlayCase{"playlist, stream running", true, PlayCase::PlaylistEntry, true, false, "1"},
    PlayCase{"playlist gone, no stream yet", false, PlayCase::PlaylistGone, false, false, ""},
    PlayCase{"playlist gone, stream running", true, PlayCase::PlaylistGone, false, false, ""}),
                         testsupport::NamedBy<&PlayCase::what>{});

} // namespace
