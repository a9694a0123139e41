#include "text/FoldedNeedle.h"
#include "text/FoldedTexts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::text::FoldedNeedle;
using platform::text::FoldedTexts;

namespace {

std::vector<char> Holding(const std::vector<std::string>& texts, const std::string& needle) {
    FoldedTexts folded;
    for (const auto& text : texts)
        folded.Add(text);
    std::vector<char> marks(folded.Count(), 0);
    folded.MarkHolding(FoldedNeedle(needle), marks);
    return marks;
}

std::vector<char> Expected(const std::vector<std::string>& texts, const std::string& needle) {
    std::vector<char> marks;
    const FoldedNeedle wanted(needle);
    for (const auto& text : texts)
        marks.push_back(wanted.FoundIn(text) ? 1 : 0);
    return marks;
}

} // namespace

TEST(FoldedTexts, MarksWhatTheNeedleFindsInEachText) {
    const std::vector<std::string> texts = {
        "Song 12", "", "SONG 120", "song", " 12", "Beyonc\xC3\x89 LIVE", "x", "Song 12",
        "a long tag with many words before the song 12 at its end, past sixteen and thirty-two bytes",
        "Song 1", "2"};
    struct Case {
        const char* needle;
        std::vector<char> marks;
    };
    const Case cases[] = {
        {"song 12", {1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0}},
        {"G 1", {1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0}},
        {"2", {1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1}},            // one byte
        {"12s", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},          // "…12" + "song": texts do not run into each other
        {"song 1", {1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0}},
        {"\xC3\xA9 live", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}}, // folded past ASCII
        {"", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"far longer than any of the texts in this column, by many bytes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holding(texts, c.needle), c.marks) << c.needle;
}

TEST(FoldedTexts, AgreesWithTheNeedleOnAGeneratedColumn) {
    // Short texts of few characters, so that matches fall at every offset of the wide compares,
    // across text boundaries and in the last bytes of the column.
    std::mt19937 random(7);
    // Whole characters of every length, some folding to another length, and a stray byte.
    // Combining accents and "ß" fold with their neighbours.
    const std::vector<std::string> letters = {"a", "A", "b", "B", " ", "\xC3\x89", "\xC3\xA9", "\xD0\x94",
                                              "\xD0\xB4", "\xE2\x84\xAA", "\xC8\xBA", "\xC3", "e", "s",
                                              "\xCC\x81", "\xC3\x9F"};
    std::vector<std::string> texts(3000);
    for (auto& text : texts) {
        const int length = static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i)
            text += letters[random() % letters.size()];
    }
    for (const char* needle : {"ab", "aba", "ab a", "bBbB", "a", " ", "\xC3\xA9" "a", "abababa", "abba bab", "k",
                               "\xD0\xB4" "a", "k\xD0\x94", "\xE2\xB1\xA5" "b", "\xE2\x84\xAA", "e", "e\xCC\x81", "ss", "as",
                               "\xC3\x9F" "a"})
        EXPECT_EQ(Holding(texts, needle), Expected(texts, needle)) << needle;
}

TEST(FoldedTexts, LeavesMarksItDoesNotSet) {
    FoldedTexts folded;
    folded.Add("Rock");
    folded.Add("Jazz");
    std::vector<char> marks = {0, 1};
    folded.MarkHolding(FoldedNeedle("rock"), marks);
    EXPECT_EQ(marks, (std::vector<char>{1, 1}));
}

// Texts folded in parts and joined mark what the same texts folded in one piece mark.
TEST(FoldedTexts, JoinedPartsMarkAsOnePiece) {
    const std::vector<std::string> texts = {"Song 1", "2", "", "\xC3\x89" "cole", "SONG 12", "song", " 12"};
    for (std::size_t cut = 0; cut <= texts.size(); ++cut) {
        FoldedTexts first;
        FoldedTexts second;
        for (std::size_t i = 0; i < texts.size(); ++i)
            (i < cut ? first : second).Add(texts[i]);
        first.Append(second);
        ASSERT_EQ(first.Count(), texts.size());
        for (const char* needle : {"song 12", "12", "\xC3\xA9" "col", "1", "2s"}) {
            std::vector<char> marks(first.Count(), 0);
            first.MarkHolding(FoldedNeedle(needle), marks);
            EXPECT_EQ(marks, Expected(texts, needle)) << "cut at " << cut << ", looking for " << needle;
        }
    }
}
