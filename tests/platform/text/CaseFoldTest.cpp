#include "text/CaseFold.h"
#include "text/Collation.h"
#include "text/FoldedNeedle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

using namespace platform::text;

namespace {

// The same texts in their two spellings: one character for each accented letter (NFC), and
// the letter followed by its combining accents (NFD), as some systems write names and tags.
const char* const kCafeNfc = "Caf\xC3\xA9";           // Café
const char* const kCafeNfd = "Cafe\xCC\x81";          // Cafe + U+0301
const char* const kNoelNfc = "No\xC3\xABl";           // Noël
const char* const kNoelNfd = "Noe\xCC\x88l";          // Noe + U+0308 + l
const char* const kVietNfc = "ti\xE1\xBA\xBFng vi\xE1\xBB\x87t";              // tiếng việt
const char* const kVietNfd = "tie\xCC\x82\xCC\x81ng vie\xCC\xA3\xCC\x82t";    // marks apart, in another order

} // namespace

TEST(CaseFold, EqualityIgnoresCaseAndSpellingInEveryScript) {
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
        {"stra\xC3\x9F" "e", "STRASSE", true},         // full folding: ß is "ss"
        {"stra\xC3\x9F" "e", "STRA\xE1\xBA\x9E" "E", true}, // and capital ẞ
        {kCafeNfc, kCafeNfd, true},
        {kCafeNfc, "CAFE\xCC\x81", true},
        {kNoelNfd, "NO\xC3\x8BL", true},               // NOËL
        {kVietNfc, kVietNfd, true},
        {kCafeNfc, "cafe", false},                     // accents are kept
        {"\xC7\xB0", "J\xCC\x8C", true},               // ǰ has no capital of one character
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", true}, // Дорога / дорога
        {"\xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", "\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC", true},  // ΣΚΙΆ / σκιά
        {"\xCE\xA3", "\xCF\x82", true},                // Σ and final ς
        {"\xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x95\xCE\x91\xCE\xA3", "\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82", false}, // ΟΔΥΣΣΕΑΣ / Οδυσσέας: the accent counts
        {"\xC5\xBB\xC3\x93\xC5\x81W", "\xC5\xBC\xC3\xB3\xC5\x82w", true}, // ŻÓŁW / żółw
        {"\xD4\xB1\xD5\xA2", "\xD5\xA1\xD4\xB2", true},  // Armenian Աբ / աԲ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret 𐐀 / 𐐨
        {"\xE2\x84\xAA", "k", true},                    // KELVIN SIGN is a plain k
        {"\xC4\xB0stanbul", "istanbul", false},          // İ folds to i + U+0307 ...
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul", true},   // ... which it then equals
        {"I", "\xC4\xB1", false},                        // I folds to i, never to dotless ı
        {"\xD0\x94", "\xD0\x94\xD0\xB0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareIgnoreCase(c.a, c.b) == 0, c.equal) << c.a << " vs " << c.b;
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
    EXPECT_TRUE(ContainsIgnoreCase("100% O'HARA", "% o'h"));
    EXPECT_TRUE(StartsWithIgnoreCase("Music/A.mp3", "MUSIC/"));
    EXPECT_FALSE(StartsWithIgnoreCase("Mu", "Music"));
    EXPECT_TRUE(StartsWithIgnoreCase("Stra\xC3\x9F" "e 1", "STRASSE"));
    EXPECT_TRUE(StartsWithIgnoreCase(kCafeNfd, kCafeNfc));
    EXPECT_FALSE(StartsWithIgnoreCase(kCafeNfd, "cafe")) << "the accent joins the e";
    EXPECT_TRUE(StartsWithIgnoreCase("cafe au lait", "CAFE"));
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
        {"@", "`", false},
        {"Beyonc\xC3\x89 LIVE", "\xC3\xA9 live", true},       // an accented letter folds too
        {"Beyonc\xC3\x89 LIVE", "e live", false},
        {"Caf\xC3\x89 Del Mar", "del mar", true},             // ASCII after a folded letter
        {"\xC3\x84pfel SONG", "pfel song", true},
        {"\xC5\x92uvre", "\xC5\x93UV", true},
        {"\xC3" "Abc", "abc", true},                         // a stray byte stands alone
        {"\xC3" "Abc", "\xC3\xA1", false},
        {"a long tag with many words before the TITLE", "title", true},
        {"\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0 \xD0\xB4\xD0\xBE\xD0\xBC\xD0\xBE\xD0\xB9", "\xD0\x94\xD0\x9E\xD0\x9C", true}, // Дорога домой / ДОМ
        {"\xE2\x84\xAAing", "KING", true},                  // KELVIN SIGN before plain letters
        {"Kelvin", "\xE2\x84\xAA" "elvin", true},           // and in the needle
        {"\xC8\xBA" "bc", "\xE2\xB1\xA5" "B", true},        // a letter that folds longer
        // One text in two spellings finds the other; a plain letter is not its accented twin.
        {kCafeNfd, "caf\xC3\xA9", true},
        {kCafeNfc, "cafe\xCC\x81", true},
        {kCafeNfd, "cafe", false},
        {"Cafe\xCC\x81 del Mar", "CAFE", false},
        {"Cafe\xCC\x81 del Mar", "caf", true},
        {kNoelNfd, "no\xC3\xabl", true},
        {kVietNfc, kVietNfd, true},
        {kVietNfd, "vi\xE1\xBB\x87t", true},
        {"Stra\xC3\x9F" "e", "strasse", true},              // full folding
        {"Stra\xC3\x9F" "e", "STRASSE", true},
        {"Strasse", "stra\xC3\x9F" "e", true},
        {"Gro\xC3\x9F" "e Stra\xC3\x9F" "e", "SSE ST", true},
        {"\xC4\xB0stanbul", "istanbul", false},              // İ is i + U+0307
        {"\xC4\xB0stanbul", "stanbul", true},
        {"\xC4\xB1rmak", "IRMAK", false},                    // dotless ı is no I
        {"\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82", "\xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x88\xCE\x91\xCE\xA3", true},  // Οδυσσέας / ΟΔΥΣΣΈΑΣ
        {"\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82", "\xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x95\xCE\x91\xCE\xA3", false}, // ΟΔΥΣΣΕΑΣ: no accent
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainsIgnoreCase(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
        EXPECT_EQ(FoldedNeedle(c.needle).FoundIn(c.haystack), c.found) << c.haystack << " / " << c.needle;
    }
    const FoldedNeedle needle("Song 12");
    EXPECT_TRUE(needle.FoundIn("SONG 120")) << "a needle serves many texts";
    EXPECT_FALSE(needle.FoundIn("Song 21"));
}

// Folding lowers plain text eight bytes at a time and hands the rest to ICU; what it gives
// must not depend on where a character falls.
TEST(CaseFold, FoldsEveryScriptAndStrayBytesAlike) {
    struct Case {
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{", "abcdefghijklmnopqrstuvwxyz@[`{"},
        {"\xC3\x89" "COLE NORMALE \xC3\x89" "COLE", "\xC3\xA9" "cole normale \xC3\xA9" "cole"}, // ÉCOLE
        {"\xC3\x80\xC3\x9E\xC3\x97\xC3\x9F\xC3\xBF", "\xC3\xA0\xC3\xBE\xC3\x97ss\xC3\xBF"}, // À Þ × ß ÿ
        {"\xC5\x92\xC5\xA0\xC5\xBD\xC5\xB8\xC5\x81", "\xC5\x93\xC5\xA1\xC5\xBE\xC3\xBF\xC5\x82"}, // Œ Š Ž Ÿ Ł
        {"\xCE\x9F\xCE\xB4\xCF\x8C\xCF\x82 \xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x83 \xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC"}, // Οδός ΣΚΙΆ
        {"\xE2\x84\xAA\xE2\x84\xAB", "k\xC3\xA5"},     // KELVIN SIGN, ANGSTROM SIGN: shorter
        {"\xC8\xBA\xC8\xBE!", "\xE2\xB1\xA5\xE2\xB1\xA6!"}, // Ⱥ Ⱦ fold to three bytes: longer
        {"\xEF\xAC\x80" "X", "ffx"},                    // the ligature ﬀ
        {"\xC4\xB0I\xC4\xB1", "i\xCC\x87i\xC4\xB1"},   // İ I ı
        {"Cafe\xCC\x81 LATTE", "caf\xC3\xA9 latte"},   // a mark joins the letter before it
        {"\xC7\xB0", "\xC7\xB0"},                      // ǰ folds to j + U+030C, which is ǰ again
        {"\xE5\xA4\x9C\xE7\xA9\xBA TOKYO \xE3\x81\x95", "\xE5\xA4\x9C\xE7\xA9\xBA tokyo \xE3\x81\x95"}, // 夜空 … さ
        {"\xF0\x9F\x8E\xB5 TUNE", "\xF0\x9F\x8E\xB5 tune"},
        {"\xC3" "Abc", "\xC3" "abc"},               // stray and cut-short bytes are kept
        {"ABC\xE3\x81", "abc\xE3\x81"},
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

// NFC, full case folding and NFC again, as plainly as ICU offers them, through UTF-16.
std::string FoldPlainly(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString unicode = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    unicode = nfc->normalize(unicode.foldCase(U_FOLD_CASE_DEFAULT), status);
    std::string out;
    unicode.toUTF8String(out);
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
}

} // namespace

// Whatever the mix of plain letters, accents, marks and scripts, folding gives what ICU gives
// done plainly.
TEST(CaseFold, FoldingAgreesWithIcuDonePlainly) {
    const std::vector<std::string> pieces = {
        "a", "B", "e", "E", "q", " ", "1", "\xCC\x81", "\xCC\x88", "\xCC\xA3", "\xCD\x85", "\xC3\x89", "\xC3\xA9",
        "\xC3\x9F", "\xE1\xBA\x9E", "\xC4\xB0", "\xC4\xB1", "\xCE\xA3", "\xCF\x82", "\xE1\xBE\xB3", "\xC7\xB0", "J",
        "\xE2\x84\xAA", "\xEF\xAC\x80", "\xE5\xA4\x9C", "\xF0\x9F\x8E\xB5", "\xD0\x94", "\xE1\x84\x80", "\xE1\x85\xA1"};
    std::mt19937 random(11);
    int differing = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        for (int length = int(random() % 24); length > 0; --length)
            text += pieces[random() % pieces.size()];
        if (FoldCase(text) != FoldPlainly(text) && ++differing <= 5)
            ADD_FAILURE() << "\"" << text << "\" folds to \"" << FoldCase(text) << "\", not \"" << FoldPlainly(text)
                          << "\"";
    }
    EXPECT_EQ(differing, 0);
}

TEST(Collation, AMixedListSortsInTheRootOrder) {
    std::vector<std::string> texts = {
        "zebra", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "\xC4\xB0stanbul", "istanbul", "Banana", "\xC3\xA9" "clair",
        "eclair", "Eclair", "apple", "Apple", "\xC3\x84pfel", kCafeNfc, kCafeNfd, "cafe", "Caf\xC3\xA9s",
        "Stra\xC3\x9F" "e", "Strasse", "\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82",
        "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "10 Songs", "9 Songs", "\xE5\xA4\x9C\xE7\xA9\xBA", "_x", "Zoo"};
    std::stable_sort(texts.begin(), texts.end(), LessForSort{});
    const std::vector<std::string> expected = {
        "_x", "10 Songs", "9 Songs",
        "\xC3\x84pfel", "apple", "Apple", "Banana",                     // Äpfel beside apple; case a tie-break
        "cafe", kCafeNfc, kCafeNfd, "Caf\xC3\xA9s",                      // both spellings of Café as one
        "eclair", "Eclair", "\xC3\xA9" "clair", "istanbul", "\xC4\xB0stanbul", "Strasse", "Stra\xC3\x9F" "e",
        "zebra", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Zoo",              // Żółć: ł comes after l, before o
        "\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82", // Greek, Cyrillic, then Han
        "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xE5\xA4\x9C\xE7\xA9\xBA"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(CompareForSort(kCafeNfc, kCafeNfd), 0);
    EXPECT_LT(CompareForSort("apple", "Apple"), 0);
    EXPECT_LT(CompareForSort("Apple", "apples"), 0) << "case decides only between otherwise equal texts";
}

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

int CompareKeys(std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    AppendSortKey(keyA, a);
    AppendSortKey(keyB, b);
    EXPECT_EQ(keyA.find('\0'), std::string::npos);
    return Sign(keyA.compare(keyB));
}

} // namespace

// Sorting by keys must give exactly the order (and the ties) of collating the texts themselves.
TEST(Collation, SortKeysOrderAsComparingDoes) {
    std::vector<std::string> texts = {
        "", "a", "A", "ab", "Ab", "b", "@", "[", "`", "{", "Z", "z", "~", std::string("a\0b", 3),
        "\x7F", "Song 10", "song 9", "\xC3\x84pfel", "\xC3\xA4PFEL", "apfel", "\xC3\x97", "\xC3\xB7",
        "\xC5\x92uvre", "\xC5\x93uvre", "\xC5\xB8", "\xC3\xBF", "stra\xC3\x9F" "e", "strasse", kCafeNfc, kCafeNfd,
        "\xC3", "\xC3" "Abc", "\xC3" "abc", "\x80", "\x80" "a", "\xFF", "\xEF\xBF\xBD", "\xE2\x82\xAC",
        "\xF0\x9F\x8E\xB5 tune", "\xEF\xBF\xBF", "\xED\xA0\x80", "caf\xC3\xA9s", "cafe", std::string(600, 'x') + "\xC3\xA9"};
    // Stray bytes mixed with letters, as damaged tags bring them.
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'B', 'z', '\xC3', '\x84', '\xA4', '\xE2', '\x82', '\xF0', '\x9F', '\x80', '\xFF'};
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int length = int(random() % 6); length > 0; --length)
            text += alphabet[random() % sizeof alphabet];
        texts.push_back(text);
    }
    int differing = 0;
    for (const auto& a : texts)
        for (const auto& b : texts)
            if (CompareKeys(a, b) != Sign(CompareForSort(a, b)) && ++differing <= 5)
                ADD_FAILURE() << "keys order \"" << a << "\" and \"" << b << "\" differently";
    EXPECT_EQ(differing, 0);
}
