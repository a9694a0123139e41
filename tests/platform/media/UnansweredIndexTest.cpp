#include "media/UnansweredIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace platform::media;
using namespace std::chrono_literals;

namespace {

using Index = UnansweredIndex<int>;
const auto kNow = std::chrono::steady_clock::time_point{} + 1h;

struct Waiting {
    std::string address;
    std::chrono::milliseconds age; // noted in this order, each key its position
};

struct CapCase {
    const char* name;
    std::vector<Waiting> waiting;
    UnansweredLimits limits;
    std::vector<int> closedForFirstAddress; // what closes after the first one's accept
    std::vector<int> closedOverall;         // what the periodic check closes, in key order
};

Index Filled(const CapCase& param) {
    Index index(param.limits);
    for (std::size_t i = 0; i < param.waiting.size(); ++i)
        index.Note(static_cast<int>(i), param.waiting[i].address, kNow - param.waiting[i].age);
    return index;
}

class UnansweredIndexCases : public testing::TestWithParam<CapCase> {};

TEST_P(UnansweredIndexCases, ClosesTheOldestOverTheCaps) {
    const auto& param = GetParam();
    auto index = Filled(param);
    EXPECT_EQ(index.OverCaps(param.waiting.front().address, kNow), param.closedForFirstAddress);
    auto overall = index.OverCaps(kNow);
    // Addresses are visited in no particular order; each one's victims are its oldest.
    std::sort(overall.begin(), overall.end());
    EXPECT_EQ(overall, param.closedOverall);
}

// Ages in the order of noting, as connections begin to wait: the oldest first.
const std::vector<Waiting> kFourFromOne{{"10.0.0.1", 7s}, {"10.0.0.1", 6s}, {"10.0.0.1", 5s}, {"10.0.0.1", 4s}};

INSTANTIATE_TEST_SUITE_P(
    Cases, UnansweredIndexCases,
    testing::Values(
        CapCase{"WithinCaps", kFourFromOne, {4, 4, 10, 1000ms}, {}, {}},
        CapCase{"OverAddressCapOldestFirst", kFourFromOne, {2, 4, 10, 1000ms}, {0, 1}, {0, 1}},
        CapCase{"YoungOnesDoNotCountAgainstTheCapOfTheOldOnes",
                {{"10.0.0.1", 5s}, {"10.0.0.1", 4s}, {"10.0.0.1", 200ms}, {"10.0.0.1", 100ms}, {"10.0.0.1", 10ms}},
                {2, 10, 10, 1000ms},
                {},
                {}},
        CapCase{"YoungOnesHaveACapOfTheirOwn",
                {{"10.0.0.1", 5s}, {"10.0.0.1", 300ms}, {"10.0.0.1", 200ms}, {"10.0.0.1", 100ms}},
                {16, 2, 10, 1000ms},
                {1},
                {1}},
        CapCase{"OtherAddressesKeepTheirOwnCap",
                {{"10.0.0.2", 9s}, {"10.0.0.2", 8s}, {"10.0.0.1", 6s}, {"10.0.0.1", 5s}},
                {1, 4, 10, 1000ms},
                {0},
                {0, 2}},
        CapCase{"TotalCapHoldsAtOnceWhateverTheAge",
                {{"10.0.0.3", 40ms}, {"10.0.0.1", 30ms}, {"10.0.0.2", 20ms}, {"10.0.0.4", 10ms}},
                {16, 16, 2, 1000ms},
                {0, 1},
                {0, 1}},
        CapCase{"TotalCapCountsWhatTheAddressCapClosed", kFourFromOne, {2, 4, 1, 1000ms}, {0, 1, 2}, {0, 1, 2}}),
    [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

// 16 connections idle past the grace, then 10 young ones from the same address: none of the
// old ones goes until the young ones have waited out the grace themselves.
TEST(UnansweredIndexTest, OldConnectionsStayUntilTheYoungOnesHaveWaitedTooLong) {
    Index index({16, 300, 1000, 1000ms});
    int key = 0;
    for (int i = 0; i < 16; ++i)
        index.Note(key++, "10.0.0.1", kNow - 2s);
    for (int i = 0; i < 10; ++i)
        index.Note(key++, "10.0.0.1", kNow);
    EXPECT_TRUE(index.OverCaps("10.0.0.1", kNow).empty());
    EXPECT_EQ(index.OverCaps("10.0.0.1", kNow + 1s), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(UnansweredIndexTest, ForgottenAndRenotedKeysKeepTheOrderOfWaiting) {
    Index index({1, 8, 8, 1000ms});
    index.Note(1, "10.0.0.1", kNow - 5s);
    index.Note(2, "10.0.0.1", kNow - 4s);
    index.Note(3, "10.0.0.1", kNow - 3s);
    index.Forget(2);
    index.Forget(2); // already gone: nothing happens
    EXPECT_FALSE(index.Contains(2));
    // A connection answered and then waiting for its next request begins again at the back.
    index.Note(1, "10.0.0.1", kNow - 2s);
    index.Note(3, "10.0.0.1", kNow - 3s); // the same wait again: no change
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_EQ(index.OverCaps(kNow), std::vector<int>{3});
    index.Forget(1);
    index.Forget(3);
    EXPECT_TRUE(index.Empty());
    EXPECT_TRUE(index.OverCaps("10.0.0.1", kNow).empty());
}

} // namespace
