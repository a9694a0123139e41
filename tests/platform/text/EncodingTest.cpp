#include "text/Encoding.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Encoding, Utf8IsKeptAndOtherBytesAreReadAsWindows1252) {
    EXPECT_EQ(DecodeText("plain"), "plain");
    EXPECT_EQ(DecodeText("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // "Café – €5" written by the old programs in Windows-1252.
    EXPECT_EQ(DecodeText("Caf\xE9 \x96 \x80" "5"), "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC" "5");
}

// One stray byte must not re-decode the UTF-8 texts around it: each byte that is not part of a
// valid sequence is read as Windows-1252 on its own.
TEST(Encoding, OnlyTheInvalidBytesAreReadAsWindows1252) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"Bj\xC3\xB6rk \xFF\xFE.mp3", "Bj\xC3\xB6rk \xC3\xBF\xC3\xBE.mp3"},
        {"\xE9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                 // Latin-1 then UTF-8
        {"\xE2\x82 \xE2\x82\xAC", "\xC3\xA2\xE2\x80\x9A \xE2\x82\xAC"}, // cut sequence
        {"\xF0\x9F\x8E\xB5\x80", "\xF0\x9F\x8E\xB5\xE2\x82\xAC"},    // at the very end
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},          // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.bytes;
        EXPECT_TRUE(IsValidUtf8(DecodeText(c.bytes)));
    }
}

TEST(Encoding, InvalidUtf8IsRecognised) {
    const char* invalid[] = {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "abc\xC3", "\x80", "\xE2\x82"};
    for (const char* bytes : invalid)
        EXPECT_FALSE(IsValidUtf8(bytes)) << bytes;
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x8E\xB5 music"));
}

// Long texts are checked a chunk at a time: sequences cut by a chunk's end, faults on either
// side of it and a sequence left open at the very end.
TEST(Encoding, LongTextsAreCheckedWhateverWhereTheirSequencesFall) {
    struct Case {
        const char* piece;
        bool valid;
    };
    const Case cases[] = {{"\xC3\xA9", true},         {"\xE2\x82\xAC", true},    {"\xF0\x9F\x8E\xB5", true},
                          {"\xED\x9F\xBF", true},     {"\xED\xA0\x80", false},   {"\xE0\x9F\xBF", false},
                          {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x90\x80\x80", false}, {"\xC0\xAF", false},
                          {"\x80", false},             {"\xFF", false},           {"\xE2\x82", false}};
    for (const Case& c : cases)
        for (std::size_t before = 0; before < 70; ++before)
            for (std::size_t after : {0, 1, 40}) {
                const std::string text = std::string(before, 'a') + "\xD0\x96" + c.piece + std::string(after, 'b');
                EXPECT_EQ(IsValidUtf8(text), c.valid) << c.piece << " after " << before << ", before " << after;
            }
    EXPECT_FALSE(IsValidUtf8(std::string(64, 'a') + "\xE2\x82"));
    EXPECT_TRUE(IsValidUtf8(std::string(200, 'a') + std::string(100, 'b')));
}

TEST(Encoding, LengthAndPrefixCountCharacters) {
    const std::string text = "\xC3\xA4" "b\xE2\x82\xAC" "d"; // ä b € d
    EXPECT_EQ(Utf8Length(text), 4u);
    EXPECT_EQ(Utf8Prefix(text, 1), "\xC3\xA4");
    EXPECT_EQ(Utf8Prefix(text, 3), "\xC3\xA4" "b\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix(text, 10), text);
    EXPECT_EQ(Utf8Prefix(text, 0), "");
}
