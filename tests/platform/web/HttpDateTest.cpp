// HTTP dates: written in the one fixed form, and read in the three forms HTTP has had.

#include "web/HttpDate.h"

#include <gtest/gtest.h>

namespace {

using platform::web::FormatHttpDate;
using platform::web::ParseHttpDate;

TEST(HttpDate, WritesTheFixedForm) {
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(HttpDate, ReadsTheThreeForms) {
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate(FormatHttpDate(1767225599)), 1767225599);
    EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
    EXPECT_EQ(ParseHttpDate("Wed Dec 31 23:59:59 2025"), 1767225599);
    // A two-digit year is of the century that puts it no more than 50 years ahead.
    EXPECT_EQ(ParseHttpDate("Wednesday, 31-Dec-25 23:59:59 GMT"), 1767225599);
}

TEST(HttpDate, ReadsNothingElse) {
    for (const char* text : {"Sun, 06 Nov 1994 08:-1:37 GMT", "Sunday, 06-Nov-94 08:49:37 UTC",
                             "Sunday, 06-Nov-1994 08:49:37 GMT", "Sun Nov 6 08:49:37 1994",
                             "Sun Nov  6 08:49:37 94", "Sun Xyz  6 08:49:37 1994", "Sun Nov 06 08:49:37",
                             "Sunday 06-Nov-94 08:49:37 GMT", "",
                             "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 36 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:3x GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT "}) {
        EXPECT_EQ(ParseHttpDate(text), std::nullopt) << text;
    }
}

} // namespace
