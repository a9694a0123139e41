// The signed-in users' client entries: taken at sign-in, shared by one account whatever the
// case of its name, released by the session that holds them, and a personal stream that
// stays with its user: back to the same user at the next sign-in, ended when another user
// takes the entry.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "UserSettings.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

const std::vector<UserRow> kUsers = {
    {.name = "alice", .password = "pw1", .port = 22222, .access = {"AudioAccess"}},
    {.name = "bob", .password = "pw2", .port = 23000, .access = {"AudioAccess"}},
    {.name = "eve", .password = "pw3", .port = 0},
    {.name = "carol", .password = "pw4", .port = 24000, .access = {"AudioAccess"}},
    {.name = "nick", .password = "pw5", .port = 0, .access = {"AudioAccess"}},
};

const std::string kLibrary = "RegionMain.RegionClient.IWRegion1.IWDBGrid1";

class ClientEntries : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        folder.Write("Audio.xml", AudioLibraryXml({{"Tones", "Tone", folder / "song.wav"}}));
        folder.Write("song.wav", "RIFF");
        Start(kUsers);
    }

    // Clicks the library's song, as Play does on the audio page.
    int PlaySong(Browser& browser) {
        const auto song = LinkArgument(browser.Page(), kLibrary, "Tone");
        EXPECT_TRUE(song) << "the library shows no song";
        return song ? browser.Click(kLibrary, *song) : -1;
    }

    // Starts the entry's personal stream as the audio page does, and waits for its station.
    TStationThread& StartStream(ClientObject& entry, const std::string& user) {
        TUserSettings settings(user);
        entry.StartLibraryStream(objects->Runtime(), "Audio", "", std::nullopt, "", "", settings);
        EXPECT_TRUE(entry.FStationThread);
        EXPECT_TRUE(Eventually([&] { return HasStation(*entry.FStationThread); }));
        return *entry.FStationThread;
    }
};

TEST_F(ClientEntries, ASignInTakesANewEntryFilledForTheSession) {
    auto browser = SignedIn("Alice", "pw1");
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->FInUse);
    EXPECT_EQ(entries[0]->FUserName, "Alice");
    EXPECT_EQ(entries[0]->FPort, 22222);
    EXPECT_EQ(entries[0]->FClientIP, "127.0.0.1");
    EXPECT_NE(entries[0]->FSession, nullptr);
    EXPECT_FALSE(entries[0]->FStationThread);
}

TEST_F(ClientEntries, OneAccountSharesOneEntryWhateverTheCaseOfItsName) {
    auto first = SignedIn("bob", "pw2");
    auto second = SignedIn("BOB", "pw2");
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->FUserName, "BOB");
    auto other = SignedIn("alice", "pw1");
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ClientEntries, AFreedEntryIsTakenByTheNextUser) {
    auto alice = SignedIn("alice", "pw1");
    ASSERT_EQ(alice->Menu("Sign Out"), 303);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(Entries()[0]->FInUse);
    EXPECT_EQ(Entries()[0]->FSession, nullptr);
    auto bob = SignedIn("bob", "pw2");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0]->FUserName, "bob");
    EXPECT_EQ(Entries()[0]->FPort, 23000);
}

TEST_F(ClientEntries, ClosingASessionReleasesOnlyTheEntryItStillHolds) {
    auto older = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    TStationThread& stream = StartStream(entry, "alice");
    auto newer = SignedIn("alice", "pw1");
    platform::web::Session* newerSession = entry.FSession;

    ASSERT_EQ(older->Menu("Sign Out"), 303);
    EXPECT_TRUE(entry.FInUse);
    EXPECT_EQ(entry.FSession, newerSession);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(HasStation(stream)) << "the newer session's stream was stopped";

    ASSERT_EQ(newer->Menu("Sign Out"), 303);
    EXPECT_FALSE(entry.FInUse);
    EXPECT_TRUE(Eventually([&] { return !HasStation(stream); })) << "the stream was not told to stop";
}

TEST_F(ClientEntries, TheSameUserGetsTheEntryAndItsStreamBack) {
    auto first = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    TStationThread& stream = StartStream(entry, "alice");
    ASSERT_EQ(first->Menu("Sign Out"), 303);
    ASSERT_TRUE(Eventually([&] { return !HasStation(stream); }));

    auto again = SignedIn("ALICE", "pw1");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(entry.FStationThread.get(), &stream);
    {
        std::lock_guard lock(stream.Mutex());
        EXPECT_EQ(stream.FUserName, "ALICE");
        EXPECT_EQ(stream.FRecord.Port, 22222);
    }
    ASSERT_EQ(again->Menu("Audio"), 200);
    ASSERT_EQ(PlaySong(*again), 200);
    EXPECT_TRUE(Eventually([&] { return HasStation(stream); })) << "the play did not start the stream again";
}

// Alice's entry is freed while her older session lives on (as an administrator's disconnect of
// her other session leaves it), and Bob takes that entry: Alice's Stop acts on an entry of her
// own, on her port, and leaves Bob's stream and entry alone, then and when her session ends.
TEST_F(ClientEntries, AnOlderSessionNeverActsOnTheEntryAnotherUserTookOver) {
    auto older = SignedIn("alice", "pw1");
    {
        auto locked = objects->Clients.Lock();
        ClientObject& entry = *locked.Entries().at(0);
        entry.FInUse = false;
        entry.FSession = nullptr;
        entry.FHolders.clear();
    }
    auto bob = SignedIn("bob", "pw2");
    ASSERT_EQ(Entries().size(), 1u);
    ClientObject& bobs = *Entries()[0];
    ASSERT_EQ(bobs.FUserName, "bob");
    TStationThread& stream = StartStream(bobs, "bob");

    ASSERT_EQ(older->Menu("Audio"), 200);
    ASSERT_EQ(older->Click("RegionMain.frameNaviGrid.IWFrameRegion.imgfStop"), 200);
    EXPECT_FALSE(stream.FStopGraphRequest) << "Alice's Stop stopped Bob's stream";
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->FUserName, "alice");
    EXPECT_EQ(entries[1]->FPort, 22222);
    EXPECT_TRUE(entries[1]->FInUse);
    EXPECT_EQ(bobs.FUserName, "bob");
    EXPECT_EQ(bobs.FPort, 23000);

    ASSERT_EQ(older->Menu("Sign Out"), 303);
    EXPECT_FALSE(entries[1]->FInUse);
    EXPECT_TRUE(bobs.FInUse) << "Alice's sign-out freed Bob's entry";
    EXPECT_TRUE(HasStation(stream));
}

// Bob signs in and out over and over while Alice's session, whose entry was freed under it,
// presses Stop and Next: Alice only ever acts on an entry of her own, and Bob's stream is never
// told to stop by her. (Run under ThreadSanitizer as well: the entry's stream is only touched
// under the client list's lock or through a copy taken under it.)
TEST_F(ClientEntries, AnotherUsersSignInsBetweenCheckAndUseNeverHandAUserTheirStream) {
    auto alice = SignedIn("alice", "pw1");
    ASSERT_EQ(alice->Menu("Audio"), 200);
    auto bobFirst = SignedIn("bob", "pw2");
    ClientObject* bobs = nullptr;
    for (ClientObject* entry : Entries())
        if (entry->FUserName == "bob")
            bobs = entry;
    ASSERT_NE(bobs, nullptr);
    TStationThread& stream = StartStream(*bobs, "bob");
    {
        // Alice's entry is freed under her session, as an administrator's disconnect leaves it.
        auto locked = objects->Clients.Lock();
        for (auto& entry : locked.Entries())
            if (entry->FUserName == "alice") {
                entry->FInUse = false;
                entry->FSession = nullptr;
                entry->FHolders.clear();
            }
    }
    std::atomic<bool> done{false};
    std::thread bobsSignIns([&] {
        for (int i = 0; i < 15; ++i) {
            auto bob = SignedIn("bob", "pw2");
            EXPECT_EQ(bob->Menu("Sign Out"), 303);
        }
        done = true;
    });
    int clicks = 0;
    while (!done) {
        EXPECT_EQ(alice->Click("RegionMain.frameNaviGrid.IWFrameRegion.imgfStop"), 200);
        EXPECT_EQ(alice->Click("RegionMain.frameNaviGrid.IWFrameRegion.imgfNext"), 200);
        ++clicks;
    }
    bobsSignIns.join();
    EXPECT_GT(clicks, 0);
    EXPECT_FALSE(stream.FStopGraphRequest) << "Alice's Stop reached Bob's stream";
    EXPECT_FALSE(stream.FNextRequest) << "Alice's Next reached Bob's stream";
    const auto entries = Entries();
    for (ClientObject* entry : entries)
        if (entry->FStationThread.get() == &stream)
            EXPECT_EQ(entry->FUserName, "bob") << "Bob's stream hangs off another user's entry";
}

enum class SessionEnd { SignOut, TimeOut };

class NewerSessionEnds : public ClientEntries, public ::testing::WithParamInterface<SessionEnd> {};

// A user's stream is the user's while any of his sessions holds it: the newer session signing
// out or timing out leaves the older one's stream playing; the last session's end stops it.
TEST_P(NewerSessionEnds, TheOlderSessionsStreamPlaysOn) {
    auto older = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    TStationThread& stream = StartStream(entry, "alice");
    auto newer = SignedIn("ALICE", "pw1");
    ASSERT_EQ(Entries().size(), 1u);
    if (GetParam() == SessionEnd::SignOut) {
        ASSERT_EQ(newer->Menu("Sign Out"), 303);
    } else {
        // The older session keeps its page open (its keep-alive posts); the newer one is left.
        clock.Advance(std::chrono::minutes(11));
        server->SweepNow();
        ASSERT_EQ(older->Click("RegionMain.framMenu1.IWTimer1"), 200);
        clock.Advance(std::chrono::minutes(11));
        server->SweepNow();
        ASSERT_TRUE(Eventually([&] {
            auto locked = objects->Clients.Lock();
            return entry.FHolders.size() == 1;
        })) << "the newer session did not time out";
    }
    EXPECT_TRUE(entry.FInUse);
    EXPECT_FALSE(stream.FStopRequest) << "the newer session's end stopped the older one's stream";
    EXPECT_TRUE(HasStation(stream));
    ASSERT_EQ(older->Menu("Audio"), 200);
    ASSERT_EQ(older->Click("RegionMain.frameNaviGrid.IWFrameRegion.imgfStop"), 200);
    EXPECT_TRUE(stream.FStopGraphRequest || HasStation(stream)) << "the older session lost its stream";
    EXPECT_EQ(Entries().size(), 1u) << "the older session was given another entry";

    ASSERT_EQ(older->Menu("Sign Out"), 303);
    EXPECT_FALSE(entry.FInUse);
    EXPECT_TRUE(Eventually([&] { return !HasStation(stream); })) << "the last session's end left the stream on";
}

INSTANTIATE_TEST_SUITE_P(Table, NewerSessionEnds, ::testing::Values(SessionEnd::SignOut, SessionEnd::TimeOut),
                         [](const ::testing::TestParamInfo<SessionEnd>& info) {
                             return info.param == SessionEnd::SignOut ? std::string("SignOut") : std::string("TimeOut");
                         });

// A sign-in after the stream stopped leaves it down: no station is built and nothing is
// rendered until the user plays something.
TEST_F(ClientEntries, ASignInNeverStartsPlayback) {
    auto first = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    TStationThread& stream = StartStream(entry, "alice");
    ASSERT_EQ(first->Menu("Sign Out"), 303);
    ASSERT_TRUE(Eventually([&] { return !HasStation(stream); }));
    const auto renderedBefore = graphs->log->Rendered().size();

    const int graphsBefore = graphs->fileGraphs;
    auto again = SignedIn("alice", "pw1");
    EXPECT_EQ(entry.FStationThread.get(), &stream);
    EXPECT_EQ(graphs->fileGraphs, graphsBefore) << "the sign-in built the station again";
    EXPECT_EQ(graphs->log->Rendered().size(), renderedBefore) << "the sign-in started playback";
    stream.FNextRequest = true;
    stream.FPriorRequest = true;
    ASSERT_TRUE(Eventually([&] { return !stream.FNextRequest && !stream.FPriorRequest; }));
    EXPECT_EQ(graphs->log->Rendered().size(), renderedBefore) << "Next played on a stream nobody started";

    ASSERT_EQ(again->Menu("Audio"), 200);
    ASSERT_EQ(PlaySong(*again), 200);
    EXPECT_TRUE(Eventually([&] { return graphs->log->Rendered().size() > renderedBefore; }))
        << "Play did not start the stream";
}

// Several sessions of one user pressing Play at once start one station on the user's port.
TEST_F(ClientEntries, SessionsOfOneUserPressingPlayTogetherStartOneStation) {
    constexpr int kSessions = 6;
    const std::vector<std::pair<std::string, std::string>> accounts = {{"alice", "pw1"}, {"bob", "pw2"}, {"carol", "pw4"}};
    for (const auto& [name, password] : accounts) {
        std::vector<std::unique_ptr<Browser>> browsers;
        for (int i = 0; i < kSessions; ++i) {
            browsers.push_back(SignedIn(name, password));
            ASSERT_EQ(browsers.back()->Menu("Audio"), 200);
        }
        const int graphsBefore = graphs->fileGraphs;
        std::vector<std::thread> clicks;
        std::atomic<int> ready{0};
        for (auto& browser : browsers)
            clicks.emplace_back([&, b = browser.get()] {
                ++ready;
                while (ready < kSessions) {
                }
                EXPECT_EQ(PlaySong(*b), 200);
            });
        for (auto& click : clicks)
            click.join();
        const auto entries = Entries();
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [&](ClientObject* entry) { return entry->FUserName == name; }),
                  1) << name;
        EXPECT_TRUE(Eventually([&] { return graphs->fileGraphs > graphsBefore; }));
        EXPECT_EQ(graphs->fileGraphs, graphsBefore + 1) << name << "'s sessions started more than one station";
    }
}

// A play that finds no station to play on says so on the page, and the page is not marked as
// playing: a user without a port whose stream stopped has nowhere to play it.
TEST_F(ClientEntries, AFailedPlaySaysSoOnThePage) {
    auto first = SignedIn("nick", "pw5");
    ASSERT_EQ(first->Menu("Audio"), 200);
    ASSERT_EQ(PlaySong(*first), 200);
    EXPECT_FALSE(first->Shows("could not be played")) << first->Page();
    ClientObject& entry = *Entries()[0];
    ASSERT_TRUE(entry.FStationThread);
    const std::shared_ptr<TStationThread> stream = entry.FStationThread;
    ASSERT_EQ(first->Menu("Sign Out"), 303);
    ASSERT_TRUE(Eventually([&] { return !HasStation(*stream); }));

    auto again = SignedIn("nick", "pw5");
    ASSERT_EQ(again->Menu("Audio"), 200);
    ASSERT_EQ(PlaySong(*again), 200);
    EXPECT_TRUE(again->Shows("The stream could not be played")) << again->Page();
    EXPECT_EQ(entry.ChangeLibraryStream("Audio", (folder / "song.wav").string(), std::nullopt, "", "1"), E_FAIL);
    EXPECT_EQ(entry.ChangePersonalStream("Audio", (folder / "song.wav").string(), "", "0"), E_FAIL);
}

struct TakeoverCase {
    const char* user;
    const char* password;
    bool stoppedFirst;  // the stream had stopped before the entry was taken
};

class StreamTakeover : public ClientEntries, public ::testing::WithParamInterface<TakeoverCase> {};

// A personal stream belongs to its user's port: the user who takes a freed entry next gets no
// stream from it, neither on the old user's port nor on his own, until he plays something.
TEST_P(StreamTakeover, AnotherUserTakesTheEntryWithoutTheStream) {
    auto alice = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    StartStream(entry, "alice");
    const std::shared_ptr<TStationThread> stream = entry.FStationThread;
    if (GetParam().stoppedFirst) {
        ASSERT_EQ(alice->Menu("Sign Out"), 303);
        ASSERT_TRUE(Eventually([&] { return !HasStation(*stream); }));
    } else {
        // Freed without its stream stopped yet (as an administrator's disconnect leaves it).
        auto locked = objects->Clients.Lock();
        entry.FInUse = false;
        entry.FSession = nullptr;
        entry.FHolders.clear();
    }
    const int graphsBefore = graphs->fileGraphs;

    auto next = SignedIn(GetParam().user, GetParam().password);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(entry.FStationThread) << "the new user got the old user's stream";
    EXPECT_TRUE(stream->WaitFor(5s)) << "the old user's stream did not end";
    EXPECT_FALSE(HasStation(*stream));
    EXPECT_EQ(graphs->fileGraphs, graphsBefore) << "a stream was built that nobody asked for";
}

INSTANTIATE_TEST_SUITE_P(Table, StreamTakeover, ::testing::Values(
    TakeoverCase{"bob", "pw2", true},
    TakeoverCase{"eve", "pw3", true},
    TakeoverCase{"bob", "pw2", false}),
                         [](const ::testing::TestParamInfo<TakeoverCase>& info) {
                             return std::string(info.param.user) + (info.param.stoppedFirst ? "AfterTheStop" : "WhileItRuns");
                         });

// The same user back on another port (changed in between): the stream moves there.
TEST_F(ClientEntries, TheSameUserBackOnAnotherPortGetsTheStreamThere) {
    auto first = SignedIn("alice", "pw1");
    ClientObject& entry = *Entries()[0];
    TStationThread& stream = StartStream(entry, "alice");
    {
        auto locked = objects->Clients.Lock();
        entry.FInUse = false;
        entry.FSession = nullptr;
        entry.FHolders.clear();
    }
    auto rows = kUsers;
    rows[0].port = 22444;
    folder.Write("Users.xml", UsersXml(rows));
    const int graphsBefore = graphs->fileGraphs;
    auto again = SignedIn("alice", "pw1");
    EXPECT_EQ(entry.FStationThread.get(), &stream);
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard lock(stream.Mutex());
        return graphs->fileGraphs > graphsBefore && stream.FStation && stream.FStation->record.Port == 22444;
    })) << "the stream stayed on the old port";
}

} // namespace
