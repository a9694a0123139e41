#include "text/CaseFold.h"
#include "text/FoldedNeedle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace platform::text;

TEST(CaseFold, EqualityIgnoresCaseOfAsciiAndWindows1252Letters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Rock", "ROCK", true},
        {"rock", "rocks", false},
        {"", "", true},
        {"\xC3\x84pfel", "\xC3\xA4PFEL", true},       // Äpfel / äPFEL
        {"\xC5\x92uvre", "\xC5\x93UVRE", true},        // Œuvre / œUVRE
        {"\xC3\x97", "\xC3\xB7", false},               // × and ÷ are not a letter pair
        {"stra\xC3\x9F" "e", "STRASSE", false},        // no multi-character folding
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(CaseFold, OrderingIsCaseBlindAndPutsEmptyFirst) {
    std::vector<std::string> values{"beta", "", "Alpha", "alpha2", "ALPHA"};
    std::stable_sort(values.begin(), values.end(), LessIgnoreCase{});
    EXPECT_EQ(values, (std::vector<std::string>{"", "Alpha", "ALPHA", "alpha2", "beta"}));
}

TEST(CaseFold, ContainsAndStartsWith) {
    EXPECT_TRUE(ContainsIgnoreCase("The Rolling Stones", "rolling"));
    EXPECT_TRUE(ContainsIgnoreCase("anything", ""));
    EXPECT_FALSE(ContainsIgnoreCase("abc", "abcd"));
    EXPECT_TRUE(ContainsIgnoreCase("Beyonc\xC3\x89 LIVE", "\xC3\xA9 live")) << "an accented letter folds too";
    EXPECT_TRUE(ContainsIgnoreCase("Beyonc\xC3\x89 LIVE", "e live") == false);
    EXPECT_TRUE(ContainsIgnoreCase("100% O'HARA", "% o'h"));
    EXPECT_TRUE(StartsWithIgnoreCase("Music/A.mp3", "MUSIC/"));
    EXPECT_FALSE(StartsWithIgnoreCase("Mu", "Music"));
    EXPECT_EQ(UpperAscii("Tv Tuner Card"), "TV TUNER CARD");
}

TEST(CaseFold, FoldedNeedleFindsWhatContainsIgnoreCaseFinds) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"The Rolling Stones", "rolling", true},
        {"The Rolling Stones", "STONES", true},
        {"anything", "", true},
        {"", "a", false},
        {"abc", "abcd", false},
        {"Song 12345", "song 12", true},
        {"Song 1", "song 12", false},
        {"song12.mp3", "Song 12", false},
        {"100% O'HARA", "% o'h", true},
        {"[A]@Z`{", "[a]@z`{", true},
        {"x@[", "x`{", false},                                 // neighbours of the letters do not fold
        {"x`{", "x@[", false},
        {"@", "`", false},
        {"Beyonc\xC3\x89 LIVE", "\xC3\xA9 live", true},       // an accented letter folds too
        {"Beyonc\xC3\x89 LIVE", "e live", false},
        {"Caf\xC3\x89 Del Mar", "del mar", true},             // ASCII after a folded letter
        {"\xC3\x84pfel SONG", "pfel song", true},
        {"\xC3\x84pfel", "\xC3\xA4PFEL", true},
        {"\xC5\x92uvre", "\xC5\x93UV", true},
        {"\xC3" "Abc", "abc", false},                        // a broken character takes the letter after it
        {"a long tag with many words before the TITLE", "title", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainsIgnoreCase(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
        EXPECT_EQ(FoldedNeedle(c.needle).FoundIn(c.haystack), c.found) << c.haystack << " / " << c.needle;
    }
    const FoldedNeedle needle("Song 12");
    EXPECT_TRUE(needle.FoundIn("SONG 120")) << "a needle serves many texts";
    EXPECT_FALSE(needle.FoundIn("Song 21"));
}
