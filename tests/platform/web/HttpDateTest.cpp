// HTTP dates: written in the one fixed form, and read back from it only.

#include "web/HttpDate.h"

#include <gtest/gtest.h>

namespace {

using platform::web::FormatHttpDate;
using platform::web::ParseHttpDate;

TEST(HttpDate, WritesTheFixedForm) {
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(HttpDate, ReadsTheFixedFormAndNothingElse) {
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate(FormatHttpDate(1767225599)), 1767225599);
    for (const char* text : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "",
                             "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 36 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:3x GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT "}) {
        EXPECT_EQ(ParseHttpDate(text), std::nullopt) << text;
    }
}

} // namespace
