// Chunked request bodies read as they arrive: the same data and the same end whether the bytes
// come all at once, in two pieces split anywhere or one at a time, the request after the body
// left untouched, every framing that two readers could place differently refused, and a chunk
// past the body's bound refused from its size line.

#include "web/ChunkedBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using platform::web::ChunkedDecoder;
using State = ChunkedDecoder::State;

const std::string kNextRequest = "GET /files/next.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

struct Case {
    const char* name;
    std::string input;
    State state;
    std::string body;  // what was decoded; not checked for Malformed
};

std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    while (times-- > 0)
        out += text;
    return out;
}

// A trailer line of `bytes` bytes, its line end included.
std::string TrailerLine(std::size_t bytes) {
    return "X-T: " + std::string(bytes - 7, 'v') + "\r\n";
}

const std::string kHeavyChunk = "\r\n0\r\n\r\n\0\xff;"s;

std::vector<Case> Cases() {
    const auto maxLine = ChunkedDecoder::kMaxSizeLineBytes;
    const auto maxTrailers = ChunkedDecoder::kMaxTrailerBytes;
    return {
        {"OneChunk", "5\r\nhello\r\n0\r\n\r\n", State::Done, "hello"},
        {"EmptyBody", "0\r\n\r\n", State::Done, ""},
        {"SeveralChunksAnyHexCase", "a\r\n0123456789\r\nB\r\n abcdefghij\r\n00001\r\n!\r\n000\r\n\r\n",
         State::Done, "0123456789 abcdefghij!"},
        {"DataLooksLikeFraming", "a\r\n" + kHeavyChunk + "\r\n0\r\n\r\n", State::Done, kHeavyChunk},
        {"Extensions", "5;name=value;flag\r\nhello\r\n0;last=\"a;b\"\r\n\r\n", State::Done, "hello"},
        {"SpacesBeforeExtension", "5 ;a=b\r\nhello\r\n0\t \t;last\r\n\r\n", State::Done, "hello"},
        {"Trailers", "3\r\nabc\r\n0\r\nX-Checksum: 900150983cd2\r\nX-Other: 1\r\n\r\n", State::Done, "abc"},
        {"LongestSizeLine", "2;" + std::string(maxLine - 3, 'e') + "\r\nhi\r\n0\r\n\r\n", State::Done, "hi"},
        {"MostTrailers", "0\r\n" + Repeat(TrailerLine(maxTrailers / 4), 4) + "\r\n", State::Done, ""},
        {"LargestSize", "7fffffffffffffff\r\nabc", State::NeedMore, "abc"},
        {"InsideData", "5\r\nhel", State::NeedMore, "hel"},
        {"BeforeFinalLine", "5\r\nhello\r\n0\r\nX-A: 1\r\n", State::NeedMore, "hello"},

        {"NotHex", "g\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"NoDigits", "\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"ExtensionWithoutSize", ";x\r\n0\r\n\r\n", State::Malformed, ""},
        {"SpaceBeforeSize", " 5\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"SpaceAfterSize", "5 \r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"SpaceBetweenDigits", "5 5\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"SpaceAfterLastSize", "5\r\nhello\r\n0 \r\n\r\n", State::Malformed, ""},
        {"BareLfAfterSpaces", "5 \nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"OverlongSpaces", "2" + std::string(maxLine, ' ') + ";\r\nhi\r\n0\r\n\r\n", State::Malformed, ""},
        {"SignedSize", "+5\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"PrefixedSize", "0x5\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"SizeOverflow", "8000000000000000\r\n", State::Malformed, ""},
        {"SizeOverflowFar", "10000000000000005\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"BareLfAfterSize", "5\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"BareCrAfterSize", "5\rXhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"BareLfInExtension", "5;a\nb\r\nhello\r\n0\r\n\r\n", State::Malformed, ""},
        {"DataLongerThanSize", "5\r\nhello!\r\n0\r\n\r\n", State::Malformed, ""},
        {"NoLineEndAfterData", "5\r\nhello0\r\n\r\n", State::Malformed, ""},
        {"BareLfAfterData", "5\r\nhello\n0\r\n\r\n", State::Malformed, ""},
        {"BareCrAfterData", "5\r\nhello\r0\r\n\r\n", State::Malformed, ""},
        {"OtherByteForCrAfterData", "5\r\nhelloX\n0\r\n\r\n", State::Malformed, ""},
        {"OverlongSizeLine", "2;" + std::string(maxLine - 2, 'e') + "\r\nhi\r\n0\r\n\r\n", State::Malformed, ""},
        {"OverlongDigits", std::string(maxLine, '0') + "2\r\nhi\r\n0\r\n\r\n", State::Malformed, ""},
        {"OverlongTrailers", "0\r\n" + Repeat(TrailerLine(maxTrailers / 4), 4) + "X: 1\r\n\r\n",
         State::Malformed, ""},
        {"OneTrailerByteTooMany",
         "0\r\n" + Repeat(TrailerLine(maxTrailers / 4), 3) + TrailerLine(maxTrailers / 4 + 1) + "\r\n",
         State::Malformed, ""},
        {"BareLfInTrailer", "0\r\nX-A: 1\n\r\n", State::Malformed, ""},
        {"BareLfEndsBody", "0\r\n\n", State::Malformed, ""},
        {"CrNotFollowedByLf", "0\r\n\rX", State::Malformed, ""},
    };
}

struct Outcome {
    State state;
    std::string body;
    std::size_t consumed;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << "state " << static_cast<int>(outcome.state) << ", " << outcome.body.size()
        << " bytes, consumed " << outcome.consumed;
}

// Feeds `input` to one decoder in pieces ending at each of `cuts` and then at its end, as long
// as it asks for more. DecodedBytes must follow the data at every step.
Outcome FeedInPieces(const std::string& input, const std::vector<std::size_t>& cuts) {
    ChunkedDecoder decoder;
    Outcome outcome{State::NeedMore, {}, 0};
    std::size_t from = 0;
    auto feedTo = [&](std::size_t to) {
        if (outcome.state != State::NeedMore || to < from)
            return;
        const auto step = decoder.Feed(std::string_view(input).substr(from, to - from), &outcome.body);
        EXPECT_LE(step.consumed, to - from);
        if (step.state == State::NeedMore) {
            EXPECT_EQ(step.consumed, to - from);
        }
        EXPECT_EQ(decoder.DecodedBytes(), outcome.body.size());
        outcome.state = step.state;
        outcome.consumed += step.consumed;
        from = to;
    };
    for (const auto cut : cuts)
        feedTo(cut);
    feedTo(input.size());
    return outcome;
}

class ChunkedCase : public testing::TestWithParam<Case> {
protected:
    // The input as a pipelining client sends it: a whole body with the next request behind it.
    std::string Stream() const {
        const Case& c = GetParam();
        return c.state == State::Done ? c.input + kNextRequest : c.input;
    }

    // However the stream is cut, it gives the case's state and data and ends where the body
    // does (a malformed body is judged by its state alone).
    void ExpectSame(Outcome outcome, const std::string& how) const {
        const Case& c = GetParam();
        if (c.state == State::Malformed) {
            EXPECT_EQ(outcome.state, State::Malformed) << how;
            return;
        }
        EXPECT_EQ(outcome, (Outcome{c.state, c.body, c.input.size()})) << how;
    }
};

TEST_P(ChunkedCase, AllAtOnce) {
    const Case& c = GetParam();
    ChunkedDecoder decoder;
    std::string body;
    const auto step = decoder.Feed(c.input, &body);
    EXPECT_EQ(step.state, c.state);
    if (c.state != State::Malformed) {
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(step.consumed, c.input.size());
    }
    ExpectSame(FeedInPieces(Stream(), {}), "with the next request behind it");
}

TEST_P(ChunkedCase, SplitAnywhere) {
    const auto stream = Stream();
    for (std::size_t cut = 0; cut <= stream.size(); ++cut)
        ExpectSame(FeedInPieces(stream, {cut}), "cut at " + std::to_string(cut));
}

TEST_P(ChunkedCase, ByteByByte) {
    const auto stream = Stream();
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
        cuts.push_back(cut);
    ExpectSame(FeedInPieces(stream, cuts), "byte by byte");
}

// A body that is dropped is framed the same way, and its bytes are still counted.
TEST_P(ChunkedCase, DroppedBodyEndsAlike) {
    const Case& c = GetParam();
    ChunkedDecoder decoder;
    const auto step = decoder.Feed(Stream(), nullptr);
    EXPECT_EQ(step.state == State::Malformed, c.state == State::Malformed);
    if (c.state == State::Done) {
        EXPECT_EQ(step.consumed, c.input.size());
        EXPECT_EQ(decoder.DecodedBytes(), c.body.size());
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Bodies, ChunkedCase, testing::ValuesIn(Cases()), CaseName);

// With a bound on the body, a chunk size that would pass it is refused at once, from its size
// line alone, whatever came before it; a body that reaches the bound exactly goes on.
TEST(Chunked, ASizePastTheBoundIsTooLargeAtOnce) {
    constexpr std::uint64_t kBound = 1 << 20;
    const struct {
        const char* name;
        std::string input;
        State state;
    } cases[] = {
        {"exactly the bound", "100000\r\nabc", State::NeedMore},
        {"one byte past it", "100001", State::TooLarge},
        {"2^60", "1000000000000000\r\nhello", State::TooLarge},
        {"with leading zeros", "000000100001", State::TooLarge},
        {"chunks reaching the bound", "5\r\nhello\r\nFFFFB\r\nab", State::NeedMore},
        {"chunks passing it", "5\r\nhello\r\nFFFFC\r\n", State::TooLarge},
    };
    for (const auto& c : cases) {
        ChunkedDecoder decoder(kBound);
        std::string body;
        const auto step = decoder.Feed(c.input, &body);
        EXPECT_EQ(step.state, c.state) << c.name;
        if (c.state == State::TooLarge) {
            const auto again = decoder.Feed("0\r\n\r\n", &body);
            EXPECT_EQ(again.state, State::TooLarge) << c.name;
            EXPECT_EQ(again.consumed, 0u) << c.name;
        }
    }
}

TEST(Chunked, AfterTheEndNothingMoreIsRead) {
    for (const std::string input : {"0\r\n\r\n", "x"}) {
        ChunkedDecoder decoder;
        std::string body;
        const auto first = decoder.Feed(input, &body);
        const auto again = decoder.Feed("5\r\nhello\r\n0\r\n\r\n", &body);
        EXPECT_EQ(again.state, first.state) << input;
        EXPECT_EQ(again.consumed, 0u) << input;
        EXPECT_EQ(body, "") << input;
    }
}

} // namespace
