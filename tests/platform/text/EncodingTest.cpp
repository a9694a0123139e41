#include "text/Encoding.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Encoding, Utf8IsKeptAndOtherBytesAreReadAsWindows1252) {
    EXPECT_EQ(DecodeText("plain"), "plain");
    EXPECT_EQ(DecodeText("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // "Café – €5" written by the old programs in Windows-1252.
    EXPECT_EQ(DecodeText("Caf\xE9 \x96 \x80" "5"), "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC" "5");
}

TEST(Encoding, InvalidUtf8IsRecognised) {
    const char* invalid[] = {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "abc\xC3", "\x80", "\xE2\x82"};
    for (const char* bytes : invalid)
        EXPECT_FALSE(IsValidUtf8(bytes)) << bytes;
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x8E\xB5 music"));
}

TEST(Encoding, LengthAndPrefixCountCharacters) {
    const std::string text = "\xC3\xA4" "b\xE2\x82\xAC" "d"; // ä b € d
    EXPECT_EQ(Utf8Length(text), 4u);
    EXPECT_EQ(Utf8Prefix(text, 1), "\xC3\xA4");
    EXPECT_EQ(Utf8Prefix(text, 3), "\xC3\xA4" "b\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix(text, 10), text);
    EXPECT_EQ(Utf8Prefix(text, 0), "");
}
