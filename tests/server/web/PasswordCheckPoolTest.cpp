// The pool that runs password hashes: what it answers for hashed, plain and missing accounts,
// that a full queue turns an attempt away at once, that each address has one check at a time,
// and that an address the account signed in from lately goes first and finds room.
#include "PasswordCheckPool.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Verdict = PasswordCheckPool::Verdict;

// Waits until `pool` holds `pending` checks.
bool PendingReaches(PasswordCheckPool& pool, std::size_t pending) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pool.Pending() != pending) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PasswordCheckPool, AnswersForHashedPlainAndMissingAccounts) {
    PasswordCheckPool pool(1, 4);
    const std::string stored = HashPassword("Secret1");
    EXPECT_EQ(pool.Check("Secret1", stored), Verdict::Match);
    EXPECT_EQ(pool.Check("secret1", stored), Verdict::NoMatch);
    EXPECT_EQ(pool.Check("pw", std::string("pw")), Verdict::Match);  // an old plain password
    EXPECT_EQ(pool.Check("PW", std::string("pw")), Verdict::NoMatch);
    // No account: checked against the dummy hash, and never a match, whatever is typed.
    EXPECT_EQ(pool.Check("", std::nullopt), Verdict::NoMatch);
    EXPECT_EQ(pool.Check("Secret1", std::nullopt), Verdict::NoMatch);
}

TEST(PasswordCheckPool, AFullQueueTurnsHashedChecksAwayButNotPlainOnes) {
    PasswordCheckPool full(1, 0);
    EXPECT_EQ(full.Check("Secret1", HashPassword("Secret1")), Verdict::Busy);
    EXPECT_EQ(full.Check("x", std::nullopt), Verdict::Busy);
    EXPECT_EQ(full.Check("pw", std::string("pw")), Verdict::Match);
}

TEST(PasswordCheckPool, AnAddressHasOneCheckAtATime) {
    PasswordCheckPool pool(1, 8);
    const std::string stored = HashPassword("Secret1");
    std::thread first([&] { EXPECT_EQ(pool.Check("guess", stored, {"10.0.0.1"}), Verdict::NoMatch); });
    ASSERT_TRUE(PendingReaches(pool, 1));
    std::thread second([&] { EXPECT_EQ(pool.Check("guess", stored, {"10.0.0.2"}), Verdict::NoMatch); });
    ASSERT_TRUE(PendingReaches(pool, 2));
    // Whether its check runs or waits, the address gets no second one.
    EXPECT_EQ(pool.Check("Secret1", stored, {"10.0.0.1"}), Verdict::Busy);
    EXPECT_EQ(pool.Check("Secret1", stored, {"10.0.0.2", true}), Verdict::Busy);
    first.join();
    second.join();
    EXPECT_EQ(pool.Check("Secret1", stored, {"10.0.0.1"}), Verdict::Match);
}

TEST(PasswordCheckPool, AKnownAddressGoesFirstAndFindsRoomWhenTheQueueIsFullOfOthers) {
    // Room for 4: 3 for anyone, 1 kept for addresses the account knows.
    PasswordCheckPool pool(1, 4);
    const std::string stored = HashPassword("Secret1");
    std::atomic<int> finished{0};
    std::vector<int> order(4, -1);
    std::vector<std::thread> others;
    for (int i = 0; i < 3; ++i) {
        others.emplace_back([&, i] {
            EXPECT_EQ(pool.Check("guess", stored, {"10.1.0." + std::to_string(i)}), Verdict::NoMatch);
            order[i] = finished++;
        });
        ASSERT_TRUE(PendingReaches(pool, static_cast<std::size_t>(i) + 1));
    }
    EXPECT_EQ(pool.Check("guess", stored, {"10.1.0.9"}), Verdict::Busy);
    std::thread owner([&] {
        EXPECT_EQ(pool.Check("Secret1", stored, {"10.0.0.1", true}), Verdict::Match);
        order[3] = finished++;
    });
    ASSERT_TRUE(PendingReaches(pool, 4));
    EXPECT_EQ(pool.Check("Secret1", stored, {"10.0.0.2", true}), Verdict::Busy);  // now it is full
    owner.join();
    for (auto& other : others)
        other.join();
    // The first guess was running already; the owner's check went before the last one waiting.
    EXPECT_LT(order[3], order[2]);
}

} // namespace
