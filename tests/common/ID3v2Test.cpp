#include "ID3v2.h"
#include "support/CaseName.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

std::string BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string SyncSafe(std::uint32_t value) {
    return {static_cast<char>((value >> 21) & 0x7F), static_cast<char>((value >> 14) & 0x7F),
            static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

std::string Frame(std::string_view id, std::string_view data) {
    return std::string(id) + BigEndian32(static_cast<std::uint32_t>(data.size())) +
           std::string(2, '\0') + std::string(data);
}

std::string Latin1Frame(std::string_view id, std::string_view text) {
    return Frame(id, std::string(1, '\0') + std::string(text));
}

// A tag of the given major version around `frames`, with `padding` zero bytes after them,
// followed by some audio bytes.
std::string Tag(std::string_view frames, int version = 3, std::size_t padding = 16) {
    const auto body = std::string(frames) + std::string(padding, '\0');
    return "ID3" + std::string{static_cast<char>(version), 0, 0} +
           SyncSafe(static_cast<std::uint32_t>(body.size())) + body + std::string(64, '\xAA');
}

class ID3v2Test : public ::testing::Test {
protected:
    TID3v2 Read(std::string_view bytes, bool expectedResult = true) {
        const auto path = folder_.Write("track.mp3", bytes);
        TID3v2 tag;
        EXPECT_EQ(tag.ReadFromFile(path), expectedResult);
        return tag;
    }
    testsupport::TempFolder folder_;
};

TEST_F(ID3v2Test, ReadsTheTextFramesOfAVersion3Tag) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", "Song Title") + Latin1Frame("TPE1", "  Artist ") +
                              Latin1Frame("TALB", "Album") + Latin1Frame("TRCK", "7/12") +
                              Latin1Frame("TYER", "1999") + Latin1Frame("TCON", "(17)Rock") +
                              Latin1Frame("TCOM", "Composer") + Latin1Frame("TENC", "Encoder") +
                              Latin1Frame("TCOP", "Copyright") + Latin1Frame("TLAN", "eng")));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.VersionID, 3);
    EXPECT_GT(tag.Size, 10);
    EXPECT_EQ(tag.Title, "Song Title");
    EXPECT_EQ(tag.Artist, "Artist");
    EXPECT_EQ(tag.Album, "Album");
    EXPECT_EQ(tag.Track, 7);
    EXPECT_EQ(tag.Year, "1999");
    EXPECT_EQ(tag.Genre, "Rock");
    EXPECT_EQ(tag.Composer, "Composer");
    EXPECT_EQ(tag.Encoder, "Encoder");
    EXPECT_EQ(tag.Copyright, "Copyright");
    EXPECT_EQ(tag.Language, "eng");
}

TEST_F(ID3v2Test, CommentAndLinkSkipTheirDescriptions) {
    const auto tag = Read(Tag(Frame("COMM", std::string("\0eng", 4) + "desc" + '\0' + "Nice one") +
                              Frame("WXXX", std::string("\0", 1) + "home" + '\0' + "http://x.example/")));
    EXPECT_EQ(tag.Comment, "Nice one");
    EXPECT_EQ(tag.Link, "http://x.example/");
}

TEST_F(ID3v2Test, LaterFrameWithTheSameIdWins) {
    const auto tag = Read(Tag(Latin1Frame("TPE1", "First") + Latin1Frame("TPE1", "Second")));
    EXPECT_EQ(tag.Artist, "Second");
}

TEST_F(ID3v2Test, FrameIdsAreMatchedWithRegardToCase) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", "Upper") + Latin1Frame("TIt2", "Mixed")));
    EXPECT_EQ(tag.Title, "Upper");
}

TEST_F(ID3v2Test, LongFrameKeepsAtMost249Characters) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", std::string(599, 'x')) + Latin1Frame("TPE1", "After")));
    EXPECT_EQ(tag.Title, std::string(249, 'x'));
    EXPECT_EQ(tag.Artist, "After") << "the loop goes on after the whole long frame";
}

TEST_F(ID3v2Test, Version4TagGivesEmptyTexts) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", "Ignored"), 4));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.VersionID, 4);
    EXPECT_GT(tag.Size, 0);
    EXPECT_EQ(tag.Title, "");
}

TEST_F(ID3v2Test, FileShorterThanTheHeaderFails) {
    const auto tag = Read("ID3\3\0", false);
    EXPECT_FALSE(tag.Exists);
}

TEST_F(ID3v2Test, MissingFileFails) {
    TID3v2 tag;
    EXPECT_FALSE(tag.ReadFromFile(folder_ / "none.mp3"));
}

TEST_F(ID3v2Test, FileWithoutTagSucceedsWithoutTag) {
    const auto tag = Read(std::string(100, '\xFF'));
    EXPECT_FALSE(tag.Exists);
    EXPECT_EQ(tag.Size, 0);
}

TEST_F(ID3v2Test, SizeBeyondTheFileGivesNoTexts) {
    auto bytes = Tag(Latin1Frame("TIT2", "Title"));
    bytes.replace(6, 4, SyncSafe(100000));
    const auto tag = Read(bytes);
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.Size, 0);
    EXPECT_EQ(tag.Title, "");
}

TEST_F(ID3v2Test, NegativeFrameSizeEndsTheLoopPromptly) {
    const auto frames = Latin1Frame("TIT2", "Kept") + "TPE1" + BigEndian32(0xFFFFFFF0u) +
                        std::string(2, '\0') + std::string(40, 'a');
    auto reading = std::async(std::launch::async, [&] { return Read(Tag(frames)); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto tag = reading.get();
    EXPECT_EQ(tag.Title, "Kept");
    EXPECT_EQ(tag.Artist, "");
}

TEST_F(ID3v2Test, FrameRunningPastTheEndOfTheFileKeepsEarlierFrames) {
    // TPE1 claims 5000 bytes; the file ends 20 bytes into them.
    const auto frames = Latin1Frame("TIT2", "Kept") + "TPE1" + BigEndian32(5000) +
                        std::string(2, '\0') + std::string(20, 'b');
    const auto bytes = "ID3" + std::string{3, 0, 0} + SyncSafe(frames.size()) + frames;
    const auto tag = Read(bytes);
    EXPECT_EQ(tag.Title, "Kept");
    EXPECT_EQ(tag.Artist, "");
}

TEST_F(ID3v2Test, PaddingEndsTheFrameList) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", "Title"), 3, 40));
    EXPECT_EQ(tag.Title, "Title");
}

TEST_F(ID3v2Test, Utf16TitleIsDecoded) {
    // "Café ♪" little-endian with a byte-order mark, then the NUL terminator and junk.
    const std::string le("\xFF\xFE" "C\0a\0f\0\xE9\0 \0\x6A\x26\0\0J\0", 18);
    const std::string be("\xFE\xFF" "\0C\0a\0f\0\xE9\0 \x26\x6A", 14);
    const auto tag = Read(Tag(Frame("TIT2", "\x01" + le) + Frame("TPE1", "\x01" + be)));
    EXPECT_EQ(tag.Title, "Café ♪");
    EXPECT_EQ(tag.Artist, "Café ♪");
}

TEST_F(ID3v2Test, Latin1TextIsDecodedToUtf8AndCutAtNul) {
    const auto tag = Read(Tag(Latin1Frame("TIT2", std::string("Caf\xE9\0garbage", 12))));
    EXPECT_EQ(tag.Title, "Café");
}

// A control character in a tag would make the catalogue unreadable to other XML readers.
TEST_F(ID3v2Test, ControlCharactersAreDroppedFromTagTexts) {
    const std::string utf16("\xFF\xFE" "A\0\x07\0B\0", 8);
    const auto tag = Read(Tag(Latin1Frame("TIT2", "Bell\x07 Song\x1B") + Frame("TPE1", "\x01" + utf16) +
                              Latin1Frame("TALB", "Line\r\nBreak\tTab\x7F")));
    EXPECT_EQ(tag.Title, "Bell Song");
    EXPECT_EQ(tag.Artist, "AB");
    EXPECT_EQ(tag.Album, "Line  Break Tab");
}

// Taggers set these header flags on real files; the frames behind them must still be read.
std::string Unsynchronised(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const bool syncLike = i + 1 == bytes.size() || bytes[i + 1] == '\0' ||
                              static_cast<unsigned char>(bytes[i + 1]) >= 0xE0;
        if (bytes[i] == '\xFF' && syncLike)
            out += '\0';
    }
    return out;
}

std::string TagWithFlags(std::uint8_t flags, const std::string& body) {
    return "ID3" + std::string{3, 0, static_cast<char>(flags)} + SyncSafe(static_cast<std::uint32_t>(body.size())) +
           body + std::string(64, '\xAA');
}

TEST_F(ID3v2Test, ExtendedHeaderAndUnsynchronisationAreUndone) {
    // "ÿ Song" in UTF-16 with a byte-order mark: both hold 0xFF bytes that unsynchronisation
    // marks; the private frame before it holds a false sync that changes its stored length.
    const std::string title("\x01\xFF\xFE\xFF\0 \0S\0o\0n\0g\0\0\0", 16);
    const std::string frames = Frame("PRIV", std::string("\xFF\xE0\xFF\xFF\0", 5)) + Frame("TIT2", title) +
                               Latin1Frame("TPE1", "Artist") + std::string(16, '\0');
    const std::string extended = BigEndian32(6) + std::string(2, '\0') + BigEndian32(16);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"extended header", TagWithFlags(0x40, extended + frames)},
        {"unsynchronised", TagWithFlags(0x80, Unsynchronised(frames))},
        {"both", TagWithFlags(0xC0, Unsynchronised(extended + frames))},
    };
    for (const auto& c : cases) {
        const auto tag = Read(c.bytes);
        EXPECT_EQ(tag.Title, "ÿ Song") << c.name;
        EXPECT_EQ(tag.Artist, "Artist") << c.name;
    }
}

// A frame whose size runs past the end of the tag must not take the audio after it into a
// text: the bytes before the end of the tag are the frame's, whatever its size claims.
TEST_F(ID3v2Test, FrameDataStopsAtTheEndOfTheTag) {
    const std::string audio("\xFF\xFB\x90\x64Xing junk", 14);
    const std::string frames = Latin1Frame("TPE1", "Artist") + "TIT2" + BigEndian32(200) + std::string(2, '\0') +
                               std::string("\0Title", 6);
    const struct {
        const char* name;
        std::uint8_t flags;
    } cases[] = {{"plain", 0}, {"unsynchronised", 0x80}};
    for (const auto& c : cases) {
        const auto bytes = "ID3" + std::string{3, 0, static_cast<char>(c.flags)} +
                           SyncSafe(static_cast<std::uint32_t>(frames.size())) + frames + audio +
                           std::string(300, 'z');
        const auto tag = Read(bytes);
        EXPECT_EQ(tag.Title, "Title") << c.name;
        EXPECT_EQ(tag.Artist, "Artist") << c.name;
    }
}

struct TrackCase {
    const char* text;
    int expected;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ExtractTrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(ExtractTrackTest, ConvertsTheNumberBeforeTheSlash) {
    EXPECT_EQ(ExtractTrack(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractTrackTest,
                         ::testing::Values(TrackCase{"7/12", 7}, TrackCase{" 3 ", 3},
                                           TrackCase{"12", 12}, TrackCase{"A1", 0},
                                           TrackCase{"", 0}, TrackCase{"5x/9", 0},
                                           TrackCase{"/4", 0}),
                         testsupport::NumberedBy<&TrackCase::text>{});

TEST(ID3v2Extractors, GenreDropsReferences) {
    EXPECT_EQ(ExtractGenre("(17)Rock"), "Rock");
    EXPECT_EQ(ExtractGenre("(17)"), "");
    EXPECT_EQ(ExtractGenre("(1)(2)Pop"), "Pop");
    EXPECT_EQ(ExtractGenre(" Jazz "), "Jazz");
}

TEST(ID3v2Extractors, CommentWithoutDescriptionEndRemovesOnlyThePrefix) {
    EXPECT_EQ(ExtractComment(std::string("\0engNo terminator", 17)), "No terminator");
    EXPECT_EQ(ExtractLink(std::string("\0http://a/", 10)), "http://a/");
}

TEST(ID3v2Extractors, TrackIsKeptModulo256) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("a.mp3", Tag(Latin1Frame("TRCK", "300")));
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(path));
    EXPECT_EQ(tag.Track, 300 % 256);
}

} // namespace
