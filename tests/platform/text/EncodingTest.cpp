#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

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
            for (std::size_t after : {0, 1, 40, 100}) {
                const std::string text = std::string(before, 'a') + "\xD0\x96" + c.piece + std::string(after, 'b');
                EXPECT_EQ(IsValidUtf8(text), c.valid) << c.piece << " after " << before << ", before " << after;
            }
    EXPECT_FALSE(IsValidUtf8(std::string(64, 'a') + "\xE2\x82"));
    EXPECT_TRUE(IsValidUtf8(std::string(200, 'a') + std::string(100, 'b')));
}

// A character at a time, by the rules themselves: what the quicker checks are held to.
bool IsUtf8CharacterByCharacter(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = platform::text::Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// Long texts are checked a block at a time: random texts of every kind of sequence, with now and
// then a fault of every kind, at every place a block can cut them, agree with the rules.
TEST(Encoding, LongTextsAgreeWithTheRulesCharacterByCharacter) {
    const char* pieces[] = {"a", "Z", " ", "\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xED\x9F\xBF",
                            "\xEF\xBF\xBF", "\xF0\x9F\x8E\xB5", "\xF4\x8F\xBF\xBF", "\xE0\xA0\x80"};
    const char* faults[] = {"\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xC3", "\xE2\x82", "\xE0\x9F\xBF",
                            "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                            "\xFF", "\xC3\xA9\xA9", "\xF0\x9F\x8E"};
    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t size = random() % (round % 10 == 0 ? 3000 : 300);
        while (text.size() < size)
            text += pieces[random() % std::size(pieces)];
        if (round % 2 == 0)
            text.insert(random() % (text.size() + 1), faults[random() % std::size(faults)]);
        EXPECT_EQ(IsValidUtf8(text), IsUtf8CharacterByCharacter(text)) << round;
    }
    // A fault or a sequence cut at every place around a block's end.
    for (const char* fault : faults)
        for (std::size_t at = 120; at < 200; ++at) {
            const std::string text = std::string(at, 'a') + fault + std::string(130, 'b');
            EXPECT_FALSE(IsValidUtf8(text)) << at;
            const std::string good = std::string(at, 'a') + "\xF0\x9F\x8E\xB5" + std::string(130, 'b');
            EXPECT_TRUE(IsValidUtf8(good)) << at;
        }
}

TEST(Encoding, LengthAndPrefixCountCharacters) {
    const std::string text = "\xC3\xA4" "b\xE2\x82\xAC" "d"; // ä b € d
    EXPECT_EQ(Utf8Length(text), 4u);
    EXPECT_EQ(Utf8Prefix(text, 1), "\xC3\xA4");
    EXPECT_EQ(Utf8Prefix(text, 3), "\xC3\xA4" "b\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix(text, 10), text);
    EXPECT_EQ(Utf8Prefix(text, 0), "");
}
