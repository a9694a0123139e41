// The pool that runs password hashes: what it answers for hashed, plain and missing accounts,
// and that a full queue turns an attempt away at once.
#include "PasswordCheckPool.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace {

using Verdict = PasswordCheckPool::Verdict;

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

} // namespace
