#include "files/Wildcard.h"

#include <gtest/gtest.h>

using platform::files::MatchesMask;

TEST(Wildcard, WindowsMaskRules) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        {"song.mp3", "*.mp3", true},    {"SONG.MP3", "*.mp3", true},
        {"song.mp3x", "*.mp3", false},  {"song.mp3", "*.*", true},
        {"README", "*.*", true},        {"README", "*.", true},
        {"a.b", "*.", false},           {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},     {"$aud1001.htm", "$AUD*.*", true},
        {"aud1001.htm", "$AUD*.*", false}, {"x", "*", true},
        {"", "*", true},                {"track01.cda", "Track??.cda", true},
        {"\xC3\xA4.txt", "?.TXT", true}, // one character, two bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}
