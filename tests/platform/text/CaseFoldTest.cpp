#include "text/CaseFold.h"
#include "text/Encoding.h"
#include "text/FoldedNeedle.h"
#include "text/SimpleCaseFold.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace platform::text;

TEST(CaseFold, EqualityIgnoresCaseInEveryScript) {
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
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", true}, // Дорога / дорога
        {"\xD0\x94\xD0\x9E\xD0\xA0\xD0\x9E\xD0\x93\xD0\x90", "\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", true}, // ДОРОГА
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\x9B\xD0\x9A\xD0\x90", true},  // Ёлка / ёЛКА
        {"\xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", "\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC", true},  // ΣΚΙΆ / σκιά
        {"\xCE\xA3", "\xCF\x82", true},                // Σ and final ς
        {"\xC5\xBB\xC3\x93\xC5\x81W", "\xC5\xBC\xC3\xB3\xC5\x82w", true}, // ŻÓŁW / żółw
        {"\xD4\xB1\xD5\xA2", "\xD5\xA1\xD4\xB2", true},  // Armenian Աբ / աԲ
        {"\xE1\x82\xA0", "\xE2\xB4\x80", true},          // Georgian Ⴀ / ⴀ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret 𐐀 / 𐐨
        {"\xE2\x84\xAA", "k", true},                    // KELVIN SIGN folds to a plain k
        {"\xE1\xBA\x9E", "\xC3\x9F", true},             // capital ẞ and ß
        {"\xC4\xB0", "i", false},                        // İ folds to two characters only
        {"\xD0\x94", "\xD0\x94\xD0\xB0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal) << c.a << " vs " << c.b;
    }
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
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0 \xD0\xB4\xD0\xBE\xD0\xBC\xD0\xBE\xD0\xB9", "\xD0\x94\xD0\x9E\xD0\x9C", true}, // Дорога домой / ДОМ
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", true},      // Дорога / дорога
        {"\xE2\x84\xAAing", "KING", true},                  // KELVIN SIGN before plain letters
        {"Kelvin", "\xE2\x84\xAA" "elvin", true},           // and in the needle
        {"\xC8\xBA" "bc", "\xE2\xB1\xA5" "B", true},        // a letter that folds longer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainsIgnoreCase(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
        EXPECT_EQ(FoldedNeedle(c.needle).FoundIn(c.haystack), c.found) << c.haystack << " / " << c.needle;
    }
    const FoldedNeedle needle("Song 12");
    EXPECT_TRUE(needle.FoundIn("SONG 120")) << "a needle serves many texts";
    EXPECT_FALSE(needle.FoundIn("Song 21"));
}

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

int CompareKeys(std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    AppendSortKey(keyA, a);
    AppendSortKey(keyB, b);
    return Sign(keyA.compare(keyB));
}

} // namespace

// Sorting by keys must give exactly the order (and the ties) of comparing the texts themselves.
TEST(CaseFold, SortKeysOrderAsCompareIgnoreCaseDoes) {
    std::vector<std::string> texts = {
        "", "a", "A", "ab", "Ab", "b", "@", "[", "`", "{", "Z", "z", "~", std::string("a\0b", 3),
        "\x7F", "Song 10", "song 9", "\xC3\x84pfel", "\xC3\xA4PFEL", "apfel", "\xC3\x97", "\xC3\xB7",
        "\xC5\x92uvre", "\xC5\x93uvre", "\xC5\xB8", "\xC3\xBF", "stra\xC3\x9F" "e", "strasse",
        "\xC3", "\xC3" "Abc", "\xC3" "abc", "\x80", "\x80" "a", "\xFF", "\xFE\xBF", "\xE2\x82\xAC",
        "\xF0\x9F\x8E\xB5 tune", "\xF8\x88\x80\x80", "\xEF\xBF\xBF", "\xED\xA0\x80", "Caf\xC3\xA9", "CAF\xC3\x89",
        "caf\xC3\xA9s", "cafe",
    };
    // Stray bytes mixed with letters, as damaged tags bring them.
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int length = int(seed % 6); length > 0; --length) {
            seed = seed * 1103515245u + 12345u;
            const char alphabet[] = {'a', 'B', 'z', '\xC3', '\x84', '\xA4', '\xE2', '\x82', '\xF0', '\x9F', '\x80', '\xFF'};
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        seed = seed * 1103515245u + 12345u;
        texts.push_back(text);
    }
    int differing = 0;
    for (const auto& a : texts)
        for (const auto& b : texts)
            if (CompareKeys(a, b) != Sign(CompareIgnoreCase(a, b)) && ++differing <= 5)
                ADD_FAILURE() << "keys order \"" << a << "\" and \"" << b << "\" differently";
    EXPECT_EQ(differing, 0);
}

// Folding reads eight plain bytes at a time and the common characters whole; what it gives
// must not depend on where a character falls, nor on the script around it.
TEST(CaseFold, FoldsEveryScriptAndStrayBytesAlike) {
    struct Case {
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{", "abcdefghijklmnopqrstuvwxyz@[`{"},
        {"\xC3\x89" "COLE NORMALE \xC3\x89" "COLE", "\xC3\xA9" "cole normale \xC3\xA9" "cole"}, // ÉCOLE
        {"\xC3\x80\xC3\x9E\xC3\x97\xC3\x9F\xC3\xBF", "\xC3\xA0\xC3\xBE\xC3\x97\xC3\x9F\xC3\xBF"}, // À Þ × ß ÿ
        {"\xC5\x92\xC5\xA0\xC5\xBD\xC5\xB8\xC5\x81", "\xC5\x93\xC5\xA1\xC5\xBE\xC3\xBF\xC5\x82"}, // Œ Š Ž Ÿ Ł
        {"\xD0\x9B\xD1\x8E\xD0\xB1\xD0\xBE\xD0\xB2\xD1\x8C LOVE", "\xD0\xBB\xD1\x8E\xD0\xB1\xD0\xBE\xD0\xB2\xD1\x8C love"},
        {"\xCE\x9F\xCE\xB4\xCF\x8C\xCF\x82 \xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x83 \xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC"}, // Οδός ΣΚΙΆ
        {"\xE2\x84\xAA\xE2\x84\xAB", "k\xC3\xA5"},     // KELVIN SIGN, ANGSTROM SIGN: shorter
        {"\xC8\xBA\xC8\xBE!", "\xE2\xB1\xA5\xE2\xB1\xA6!"}, // Ⱥ Ⱦ fold to three bytes: longer
        {"\xF0\x90\x90\x80\xF0\x9E\xA4\x80", "\xF0\x90\x90\xA8\xF0\x9E\xA4\xA2"}, // Deseret, Adlam
        {"\xEA\xAD\xB0\xE1\x8F\xB8", "\xE1\x8E\xA0\xE1\x8F\xB0"}, // Cherokee folds to its capitals
        {"\xE5\xA4\x9C\xE7\xA9\xBA TOKYO \xE3\x81\x95", "\xE5\xA4\x9C\xE7\xA9\xBA tokyo \xE3\x81\x95"}, // 夜空 … さ
        {"\xF0\x9F\x8E\xB5 TUNE", "\xF0\x9F\x8E\xB5 tune"},
        {"\xC3" "Abc", "\xC3\xA1" "bc"},          // a broken character takes the letter after it
        {"\xE0\x83\x80", "\xC3\xA0"},             // an overlong À folds as À
        {"ABC\xE3\x81", "abc\xE3\x81"},           // cut short at the end: kept
        {"\x80\xFF" "A", "\x80\xFF" "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
        // The same text at every distance from an eight-byte boundary, after folded text.
        for (std::size_t lead = 1; lead < 9; ++lead) {
            std::string out(lead, 'x');
            AppendFolded(out, std::string(lead, 'Q') + c.text);
            EXPECT_EQ(out, std::string(lead, 'x') + std::string(lead, 'q') + c.folded) << c.text;
        }
    }
}

namespace {

// Folding one character at a time, as plainly as it can be written: each character read as
// CompareIgnoreCase reads it (a stray byte as itself, a lead byte with the bytes it announces
// whatever they are), and written again only when it folds.
std::string FoldOneByOne(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = c;
        std::size_t length = 1;
        if (extra != 0 && i + extra < text.size()) {
            cp = c & (0x3F >> extra);
            for (std::size_t k = 1; k <= extra; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            length = extra + 1;
        }
        const char32_t folded = SimpleCaseFold(cp);
        if (folded == cp)
            out.append(text, i, length);
        else
            AppendUtf8(out, folded);
        i += length;
    }
    return out;
}

} // namespace

// Whatever the bytes, damaged tags included, folding gives what folding one character at a
// time gives.
TEST(CaseFold, FoldingAgreesWithFoldingOneCharacterAtATime) {
    unsigned seed = 11;
    const char alphabet[] = {'a', 'B', 'z', 'Q', ' ', '\xC3', '\x84', '\x89', '\xA4', '\xC5', '\xB8', '\x92',
                             '\xD0', '\xE2', '\xE5', '\x82', '\xF0', '\x9F', '\x80', '\xFF', '\xE0', '\x83', '\xC1',
                             '\xC8', '\xBA', '\xB5', '\x84', '\xAA', '\x94', '\xCE', '\xA3', '\xE1', '\x90', '\xEA'};
    int differing = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        for (int length = int(seed % 24); length > 0; --length) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        seed = seed * 1103515245u + 12345u;
        if (FoldCase(text) != FoldOneByOne(text) && ++differing <= 5)
            ADD_FAILURE() << "\"" << text << "\" folds to \"" << FoldCase(text) << "\", not \"" << FoldOneByOne(text)
                          << "\"";
    }
    EXPECT_EQ(differing, 0);
}

// Every pair of simple case folding in one text and its folded twin, at every offset from an
// eight-byte boundary, against the table itself; and the lead bytes folding copies without
// reading the table lead only to characters that do not fold, however their later bytes read.
TEST(CaseFold, TableFoldsEveryCharacterAsFoldingATextDoes) {
    std::string text;
    std::string folded;
    int folding = 0;
    for (char32_t cp = 0x80; cp < 0x20000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const char32_t to = SimpleCaseFold(cp);
        if (to == cp)
            continue;
        ++folding;
        AppendUtf8(text, cp);
        AppendUtf8(folded, to);
        EXPECT_EQ(SimpleCaseFold(to), to) << "U+" << std::hex << unsigned(cp) << " folds to a character that folds";
    }
    EXPECT_GT(folding, 1400); // 1,428 beyond ASCII in Unicode 15
    for (std::size_t lead = 0; lead < 8; ++lead)
        EXPECT_EQ(FoldCase(std::string(lead, 'A') + text), std::string(lead, 'a') + folded) << lead;
    EXPECT_EQ(FoldCase(text), FoldOneByOne(text));

    const std::pair<char32_t, char32_t> copied[] = {{0x3000, 0xA000}, {0xB000, 0xF000}, {0x40000, 0x200000}};
    for (const auto& [from, to] : copied)
        for (char32_t cp = from; cp < to; ++cp)
            ASSERT_EQ(SimpleCaseFold(cp), cp) << "U+" << std::hex << unsigned(cp);
}
