// The signed-in users' client entries: taken at sign-in, shared by one account whatever the
// case of its name, released by the session that holds them, and a personal stream that
// stays with its user: back to the same user at the next sign-in, ended when another user
// takes the entry.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "UserSettings.h"

#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

const std::vector<UserRow> kUsers = {
    {.name = "alice", .password = "pw1", .port = 22222, .access = {"AudioAccess"}},
    {.name = "bob", .password = "pw2", .port = 23000, .access = {"AudioAccess"}},
    {.name = "eve", .password = "pw3", .port = 0},
};

class ClientEntries : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        Start(kUsers);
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
    EXPECT_TRUE(Eventually([&] { return HasStation(stream); })) << "the stopped stream was not started again";
    std::lock_guard lock(stream.Mutex());
    EXPECT_EQ(stream.FUserName, "ALICE");
    EXPECT_EQ(stream.FRecord.Port, 22222);
}

// Alice's older session outlives her newer one, whose sign-out frees their shared entry, and
// Bob takes that entry: Alice's Stop acts on an entry of her own, on her port, and leaves Bob's
// stream and entry alone, then and when her session ends.
TEST_F(ClientEntries, AnOlderSessionNeverActsOnTheEntryAnotherUserTookOver) {
    auto older = SignedIn("alice", "pw1");
    auto newer = SignedIn("alice", "pw1");
    ASSERT_EQ(newer->Menu("Sign Out"), 303);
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
