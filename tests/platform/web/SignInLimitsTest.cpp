// The limits that keep one client from wearing the sign-in down: the session table's caps per
// account and per address, the back-off after failed sign-ins and the addresses it trusts, the
// pace a request body must keep, and the once-a-minute notice of a refused client.

#include "DemoServer.h"

#include "web/BodyPace.h"
#include "web/NoticeLimiter.h"
#include "web/RecentSignIns.h"
#include "web/SessionRegistry.h"
#include "web/SignInBackoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace demo {
namespace {

using namespace platform::web;
using namespace std::chrono_literals;

// ---- session caps

struct Table {
    FakeClock clock;
    std::vector<std::string> closed;
    SessionRegistry registry{clock, 1000, [this](Session& session) { closed.push_back(session.Id()); }};

    std::shared_ptr<Session> SignedIn(const std::string& address, const std::string& account) {
        auto session = registry.Create({address});
        EXPECT_EQ(session->SignIn(account), SignInAdmission::Admitted);
        return session;
    }
};

TEST(SessionCaps, AnAccountPastItsCapGivesUpItsLeastRecentlyUsedSession) {
    Table table;
    std::vector<std::shared_ptr<Session>> mine;
    for (std::size_t i = 0; i < kMaxSignedInSessionsPerAccount; ++i) {
        mine.push_back(table.SignedIn("10.0.0.1", "1001"));
        table.clock.Advance(1s);
    }
    // The oldest is the most recently used one now.
    table.registry.Touch(*mine[0]);
    auto other = table.SignedIn("10.0.0.1", "1002");
    auto newcomer = table.SignedIn("10.0.0.2", "1001");
    EXPECT_TRUE(newcomer->IsSignedIn());
    EXPECT_TRUE(table.closed.empty());  // closed after the sign-in's request, not inside it
    const std::string evicted = mine[1]->Id();
    table.registry.ClosePending();
    EXPECT_EQ(table.closed, std::vector<std::string>{evicted});
    // Its browser sees an unknown session, not an ending of its own.
    const auto found = table.registry.Lookup(evicted);
    EXPECT_FALSE(found.live);
    EXPECT_FALSE(found.ending);
    EXPECT_TRUE(table.registry.FindLive(mine[0]->Id()));
    EXPECT_TRUE(table.registry.FindLive(other->Id()));
}

TEST(SessionCaps, OneAccountSigningInOverAndOverHoldsOnlyItsCap) {
    Table table;
    for (int i = 0; i < 200; ++i) {
        table.SignedIn("10.0.0.1", "1001");
        table.registry.ClosePending();
    }
    EXPECT_EQ(table.registry.LiveCount(), kMaxSignedInSessionsPerAccount);
}

TEST(SessionCaps, AnAddressPastItsCapIsRefusedUnlessItsAccountMakesRoom) {
    Table table;
    for (std::size_t i = 0; i < kMaxSignedInSessionsPerAddress; ++i)
        table.SignedIn("10.0.0.1", "user" + std::to_string(i % kMaxSignedInSessionsPerAccount));
    auto refused = table.registry.Create({"10.0.0.1"});
    EXPECT_EQ(refused->SignIn("newcomer"), SignInAdmission::AddressFull);
    EXPECT_FALSE(refused->IsSignedIn());
    // An account at its cap from this address gives a session up, so its user gets in.
    auto again = table.registry.Create({"10.0.0.1"});
    table.clock.Advance(1s);
    EXPECT_EQ(again->SignIn("user0"), SignInAdmission::Admitted);
    // Other addresses are not affected.
    EXPECT_EQ(table.registry.Create({"10.0.0.2"})->SignIn("newcomer"), SignInAdmission::Admitted);
}

// ---- back-off

// One attempt that is let through and fails.
void Fail(SignInBackoff& backoff, const std::string& address, const std::string& name, bool known = true) {
    auto turn = backoff.Begin(address, name, known);
    ASSERT_TRUE(turn.attempt) << address << " " << name << " refused for " << turn.wait.count() << " ms";
}

TEST(SignInBackoff, WaitsFromTheFifthFailureDoublingToThirtySeconds) {
    const std::pair<unsigned, std::chrono::seconds> expected[] = {
        {1, 0s}, {4, 0s}, {5, 1s}, {6, 2s}, {7, 4s}, {8, 8s}, {9, 16s}, {10, 30s}, {11, 30s}, {1000, 30s},
    };
    for (const auto& [failures, wait] : expected)
        EXPECT_EQ(SignInBackoff::WaitAfter(failures), wait) << failures << " failures";
    // A name guessed from everywhere starts waiting later, then the same way.
    EXPECT_EQ(SignInBackoff::WaitAfter(20, kNameFailuresWithoutWait), 0s);
    EXPECT_EQ(SignInBackoff::WaitAfter(21, kNameFailuresWithoutWait), 1s);
    EXPECT_EQ(SignInBackoff::WaitAfter(26, kNameFailuresWithoutWait), 30s);
}

TEST(SignInBackoff, CountsPerAddressAndPerNameAndASuccessResets) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (int i = 0; i < 4; ++i)
        Fail(backoff, "10.0.0.1", "alice");
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
    Fail(backoff, "10.0.0.1", "bob");  // the address's fifth
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "carol"), 1000ms);
    EXPECT_EQ(backoff.WaitFor("10.0.0.2", "alice"), 0ms);  // never another address
    const auto early = backoff.Begin("10.0.0.1", "carol", true);
    EXPECT_FALSE(early.attempt);
    EXPECT_EQ(early.wait, 1000ms);
    clock.Advance(400ms);
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 600ms);
    clock.Advance(600ms);
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
    Fail(backoff, "10.0.0.1", "alice");  // the address's sixth, alice's fifth
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 2000ms);
    clock.Advance(2s);
    // A success starts alice's count from this address again, not the address's: its guesses
    // at bob stay counted.
    backoff.Begin("10.0.0.1", "alice", true).attempt->Succeeded();
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
    Fail(backoff, "10.0.0.1", "alice");  // the address's seventh, alice's first
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "carol"), 4000ms);
    clock.Advance(4s);
    for (int i = 0; i < 3; ++i)
        backoff.Begin("10.0.0.2", "alice", true).attempt->Succeeded();
    EXPECT_EQ(backoff.WaitFor("10.0.0.2", "alice"), 0ms);
}

TEST(SignInBackoff, SigningInToOnesOwnAccountDoesNotClearGuessesAtOthers) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    // Each second: the address's own sign-in, then a guess at another name.
    int guessesChecked = 0;
    for (int second = 0; second < 70; ++second, clock.Advance(1s)) {
        if (auto own = backoff.Begin("10.0.0.1", "mallory", true); own.attempt)
            own.attempt->Succeeded();
        if (backoff.Begin("10.0.0.1", "victim" + std::to_string(second % 3), false).attempt)
            ++guessesChecked;
    }
    // As many as guessing alone gets: 4 free, then after 1, 2, 4, 8, 16 and 30 s.
    EXPECT_LE(guessesChecked, 11);
    EXPECT_GE(guessesChecked, 9);
}

TEST(SignInBackoff, FailuresAreForgottenAfterAQuietSpell) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (int i = 0; i < 5; ++i)
        Fail(backoff, "10.0.0.1", "alice");
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 1000ms);
    clock.Advance(kSignInFailureMemory - 1s);
    Fail(backoff, "10.0.0.1", "alice");  // still in a row: the sixth
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 2000ms);
    clock.Advance(kSignInFailureMemory);
    for (int i = 0; i < 4; ++i)  // a new run: four free again
        Fail(backoff, "10.0.0.1", "alice");
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
}

TEST(SignInBackoff, ANamesCountFallsBackAfterAQuietSpellAndOnItsOwnersSuccess) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    const auto guessFromEverywhere = [&](int from, int count) {
        for (int i = 0; i < count; ++i)
            Fail(backoff, "10.1." + std::to_string(from) + "." + std::to_string(i), "alice", false);
    };
    guessFromEverywhere(0, kNameFailuresWithoutWait + 1);
    EXPECT_EQ(backoff.WaitFor("10.9.0.1", "alice", false), 1000ms);
    // The owner signs in from a new address once the wait is over: the name starts again.
    clock.Advance(1s);
    backoff.Begin("10.9.0.1", "alice", false).attempt->Succeeded();
    guessFromEverywhere(1, kNameFailuresWithoutWait);
    EXPECT_EQ(backoff.WaitFor("10.9.0.2", "alice", false), 0ms);
    // Twenty failures over the server's life are not twenty in a row.
    clock.Advance(kSignInFailureMemory);
    guessFromEverywhere(2, 1);
    EXPECT_EQ(backoff.WaitFor("10.9.0.2", "alice", false), 0ms);
    guessFromEverywhere(3, kNameFailuresWithoutWait - 1);
    EXPECT_EQ(backoff.WaitFor("10.9.0.2", "alice", false), 0ms);
    guessFromEverywhere(4, 1);
    EXPECT_EQ(backoff.WaitFor("10.9.0.2", "alice", false), 1000ms);
}

TEST(SignInBackoff, MakingRoomTakesTheStalestInAFewStepsNotAPassOverTheTable) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    // Each attempt of a new name from a new address adds three counts.
    int next = 0;
    const auto guessNew = [&] {
        const std::string address = "10." + std::to_string(next / 65536) + "." +
                                    std::to_string(next / 256 % 256) + "." + std::to_string(next % 256);
        Fail(backoff, address, "name" + std::to_string(next), false);
        ++next;
    };
    while (backoff.RecordCount() + 3 <= kMaxSignInFailureRecords)
        guessNew();
    const std::string first = "10.0.0.0";
    EXPECT_EQ(backoff.RecordsVisitedForRoom(), 0u);
    constexpr std::size_t kAttempts = 5000;
    for (std::size_t i = 0; i < kAttempts; ++i) {
        clock.Advance(1ms);
        guessNew();
    }
    EXPECT_LE(backoff.RecordCount(), kMaxSignInFailureRecords);
    // Three counts dropped per attempt, each looked at once.
    EXPECT_LE(backoff.RecordsVisitedForRoom(), 3 * kAttempts);
    // The stalest went: the first address's failure is forgotten, the newest kept.
    for (int i = 0; i < 4; ++i)
        Fail(backoff, first, "other", true);
    EXPECT_EQ(backoff.WaitFor(first, "other"), 0ms);
    // Past the memory the old counts go a few per attempt, not all at once.
    clock.Advance(kSignInFailureMemory);
    const auto visited = backoff.RecordsVisitedForRoom();
    guessNew();
    EXPECT_LE(backoff.RecordsVisitedForRoom() - visited, 8u);
}

TEST(SignInBackoff, AnAttemptThePoolTurnsAwayLeavesNoWaitForTheName) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (unsigned i = 0; i < kNameFailuresWithoutWait; ++i)
        Fail(backoff, "10.1.0." + std::to_string(i), "alice", false);
    backoff.Begin("10.2.0.1", "alice", false).attempt->Unchecked();
    EXPECT_EQ(backoff.WaitFor("10.3.0.1", "alice", false), 0ms);
}

// An attempt the pool turns away, from an address and of a name never seen before, leaves
// nothing behind, however many come.
TEST(SignInBackoff, AnAttemptThePoolTurnsAwayLeavesNoRecord) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    Fail(backoff, "10.1.0.1", "alice", false);
    const auto held = backoff.RecordCount();
    for (int i = 0; i < 100; ++i)
        backoff.Begin("10.2.0." + std::to_string(i), "name" + std::to_string(i), false).attempt->Unchecked();
    EXPECT_EQ(backoff.RecordCount(), held);
}

// Names of a megabyte from many addresses at once: each count keeps a bounded part of its name.
TEST(SignInBackoff, LongNamesKeepBoundedBytes) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    std::vector<std::thread> guessers;
    for (int t = 0; t < 8; ++t) {
        guessers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string name(1000000, static_cast<char>('a' + i % 26));
                auto turn = backoff.Begin("10.0." + std::to_string(t) + "." + std::to_string(i), name, false);
            }
        });
    }
    for (auto& guesser : guessers)
        guesser.join();
    // 200 attempts, each an address, a pair and (25 names) a name count.
    EXPECT_EQ(backoff.RecordCount(), 200u + 200u + 25u);
    EXPECT_LE(backoff.RecordKeyBytes(), 425u * (kMaxCountedNameBytes + 16));
    // Names that differ only past the bound are one name to count.
    const std::string shared(kMaxCountedNameBytes, 'z');
    for (unsigned i = 0; i < kNameFailuresWithoutWait + 1; ++i)
        Fail(backoff, "10.9.0." + std::to_string(i), shared + std::to_string(i), false);
    EXPECT_GT(backoff.WaitFor("10.9.1.1", shared + "other", false), 0ms);
}

TEST(SignInBackoff, OneAttemptAtATimeIsCheckedPerAddressAndCountsAsFailedWhileItIs) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (int i = 0; i < 4; ++i)
        Fail(backoff, "10.0.0.1", "alice");
    {
        auto fifth = backoff.Begin("10.0.0.1", "alice", true);
        ASSERT_TRUE(fifth.attempt);
        // Counted before its check: every other session of the address already waits.
        for (const char* name : {"alice", "bob"}) {
            const auto other = backoff.Begin("10.0.0.1", name, true);
            EXPECT_FALSE(other.attempt) << name;
            EXPECT_EQ(other.wait, 1000ms) << name;
        }
        EXPECT_TRUE(backoff.Begin("10.0.0.2", "alice", true).attempt);
        // The right password takes the count back.
        fifth.attempt->Succeeded();
    }
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
    {
        // Within the free failures a second attempt is refused with no wait to show.
        auto first = backoff.Begin("10.0.0.3", "alice", true);
        ASSERT_TRUE(first.attempt);
        const auto second = backoff.Begin("10.0.0.3", "bob", true);
        EXPECT_FALSE(second.attempt);
        EXPECT_EQ(second.wait, 0ms);
    }
    EXPECT_TRUE(backoff.Begin("10.0.0.3", "bob", true).attempt);  // the first one has ended
}

TEST(SignInBackoff, AnAttemptNeverCheckedLeavesTheCountsAsTheyWere) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (int i = 0; i < 5; ++i)
        Fail(backoff, "10.0.0.1", "alice", false);
    clock.Advance(1s);
    backoff.Begin("10.0.0.1", "alice", false).attempt->Unchecked();
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 0ms);
    Fail(backoff, "10.0.0.1", "alice");  // the sixth: 2 s, as if the unchecked one never was
    EXPECT_EQ(backoff.WaitFor("10.0.0.1", "alice"), 2000ms);
}

TEST(SignInBackoff, ANameGuessedFromManyAddressesWaitsWhereItHasNotSignedInLately) {
    FakeClock clock;
    SignInBackoff backoff(clock);
    for (unsigned i = 0; i < kNameFailuresWithoutWait; ++i)
        Fail(backoff, "10.1.0." + std::to_string(i), "alice", false);
    // The owner mistyping at home does not count towards it.
    Fail(backoff, "10.0.0.1", "alice", true);
    EXPECT_EQ(backoff.WaitFor("10.2.0.1", "alice", false), 0ms);
    Fail(backoff, "10.1.1.0", "alice", false);
    const auto guess = backoff.Begin("10.2.0.1", "alice", false);
    EXPECT_FALSE(guess.attempt);
    EXPECT_EQ(guess.wait, 1000ms);
    EXPECT_EQ(backoff.WaitFor("10.2.0.1", "bob", false), 0ms);  // other names are not affected
    // The address the account signed in from lately keeps its place.
    EXPECT_TRUE(backoff.Begin("10.0.0.1", "alice", true).attempt);
    clock.Advance(1s);
    Fail(backoff, "10.2.0.1", "alice", false);
    EXPECT_EQ(backoff.WaitFor("10.3.0.1", "alice", false), 2000ms);
}

TEST(RecentSignIns, KnowsAnAccountsAddressesForAMonthAndKeepsABoundedNumber) {
    FakeClock clock;
    RecentSignIns recent(clock);
    recent.Remember("10.0.0.1", "alice");
    EXPECT_TRUE(recent.Knows("10.0.0.1", "alice"));
    EXPECT_FALSE(recent.Knows("10.0.0.1", "bob"));
    EXPECT_FALSE(recent.Knows("10.0.0.2", "alice"));
    clock.Advance(kRecentSignInMemory - 1s);
    EXPECT_TRUE(recent.Knows("10.0.0.1", "alice"));
    clock.Advance(1s);
    EXPECT_FALSE(recent.Knows("10.0.0.1", "alice"));
    // Past the bound the stalest pair goes, not the newest.
    recent.Remember("10.0.0.1", "alice");
    for (std::size_t i = 0; i < kMaxRecentSignIns; ++i) {
        clock.Advance(1ms);
        recent.Remember("10.1.0.1", "user" + std::to_string(i));
    }
    EXPECT_FALSE(recent.Knows("10.0.0.1", "alice"));
    EXPECT_TRUE(recent.Knows("10.1.0.1", "user0"));
    EXPECT_TRUE(recent.Knows("10.1.0.1", "user" + std::to_string(kMaxRecentSignIns - 1)));
}

// ---- body pace

TEST(BodyPace, AWholeBodyIn30SecondsAnd1KBPerSecondAfterTheFirst10) {
    const struct {
        std::size_t received;
        std::chrono::milliseconds elapsed;
        bool tooSlow;
    } cases[] = {
        {0, 9999ms, false},          // anything goes at first
        {10, 10s, true},             // a byte a second
        {10240, 10s, false},         // exactly 1 KB/s
        {10239, 10s, true},
        {40000, 29s, false},
        {10 << 20, 30s, true},       // never past 30 s, however fast
    };
    for (const auto& c : cases)
        EXPECT_EQ(BodyTooSlow(c.received, c.elapsed), c.tooSlow)
            << c.received << " bytes in " << c.elapsed.count() << " ms";
}

// ---- notices

TEST(NoticeLimiter, OneNoticePerKeyPerInterval) {
    FakeClock clock;
    NoticeLimiter notices(clock, 1min);
    EXPECT_TRUE(notices.Allow("10.0.0.1"));
    EXPECT_FALSE(notices.Allow("10.0.0.1"));
    EXPECT_TRUE(notices.Allow("10.0.0.2"));
    clock.Advance(59s);
    EXPECT_FALSE(notices.Allow("10.0.0.1"));
    clock.Advance(1s);
    EXPECT_TRUE(notices.Allow("10.0.0.1"));
    EXPECT_FALSE(notices.Allow("10.0.0.1"));
}

} // namespace
} // namespace demo
