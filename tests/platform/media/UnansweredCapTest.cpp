#include "media/UnansweredCap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::media;
using namespace std::chrono_literals;

namespace {

const auto kNow = std::chrono::steady_clock::time_point{} + 1h;

struct Waiting {
    std::string address;
    std::chrono::milliseconds age;
};

struct CapCase {
    const char* name;
    std::vector<Waiting> waiting;
    UnansweredLimits limits;
    std::vector<std::size_t> closed;
};

class UnansweredCapCases : public testing::TestWithParam<CapCase> {};

TEST_P(UnansweredCapCases, ClosesTheOldestOverTheCaps) {
    const auto& param = GetParam();
    std::vector<UnansweredConnection> waiting;
    for (const auto& connection : param.waiting)
        waiting.push_back({connection.address, kNow - connection.age});
    EXPECT_EQ(ConnectionsOverCaps(waiting, param.limits, kNow), param.closed);
}

const std::vector<Waiting> kFourFromOne{{"10.0.0.1", 5s}, {"10.0.0.1", 7s}, {"10.0.0.1", 6s}, {"10.0.0.1", 4s}};

INSTANTIATE_TEST_SUITE_P(
    Cases, UnansweredCapCases,
    testing::Values(
        CapCase{"WithinCaps", kFourFromOne, {4, 10, 1000ms}, {}},
        CapCase{"OverAddressCapOldestFirst", kFourFromOne, {2, 10, 1000ms}, {1, 2}},
        CapCase{"YoungOnesAreNotCountedAgainstTheirAddressYet",
                {{"10.0.0.1", 5s}, {"10.0.0.1", 200ms}, {"10.0.0.1", 100ms}, {"10.0.0.1", 10ms}},
                {1, 10, 1000ms},
                {0}},
        CapCase{"OtherAddressesKeepTheirOwnCap",
                {{"10.0.0.1", 5s}, {"10.0.0.2", 9s}, {"10.0.0.1", 6s}, {"10.0.0.2", 8s}},
                {1, 10, 1000ms},
                {1, 2}},
        CapCase{"TotalCapHoldsAtOnceWhateverTheAge",
                {{"10.0.0.1", 30ms}, {"10.0.0.2", 20ms}, {"10.0.0.3", 40ms}, {"10.0.0.4", 10ms}},
                {16, 2, 1000ms},
                {2, 0}},
        CapCase{"TotalCapCountsWhatTheAddressCapClosed", kFourFromOne, {2, 1, 1000ms}, {1, 2, 0}}),
    [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

} // namespace
