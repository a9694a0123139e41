// Request heads found in the bytes a connection has read: what a whole head yields and how many
// bytes it took (never the request behind it), the same answer whether the head came at once or
// trickled in and was looked at again from where the last look stopped, and every head that is
// not an HTTP/1.x request refused with its reason (a higher minor version read as 1.1).

#include "web/HttpHead.h"
#include "web/ListenerLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using platform::web::HeadScan;
using platform::web::kMaxHeadBytes;
using platform::web::kMaxRequestLineBytes;
using platform::web::ScanHead;
using Outcome = HeadScan::Outcome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The room past the head limit within which a head is still read whole, so that RefuseHead can
// answer it with its exact reason.
constexpr std::size_t kSlack = 4096;

struct Case {
    const char* name;
    std::string head;   // the head, its blank line included
    std::string after;  // what follows it in the buffer: a body, the next request
    Outcome outcome;
    // Whether the head's end is known, so that it takes head.size() bytes (else 0).
    bool hasEnd = true;
    std::string method = "";
    std::string target = "";
    std::string version = "";
    Fields fields = {};
};

std::string Bytes(const Case& c) {
    return c.head + c.after;
}

std::size_t ExpectedLength(const Case& c) {
    return c.hasEnd ? c.head.size() : 0;
}

// A line of `bytes` bytes, its CRLF included.
std::string FillerLine(std::size_t bytes) {
    return "X-F: " + std::string(bytes - 7, 'f') + "\r\n";
}

// "GET / HTTP/1.1\r\n" plus filler lines making `total` bytes in all with the blank line.
std::string HeadOfSize(std::size_t total) {
    std::string head = "GET / HTTP/1.1\r\n";
    while (total - head.size() - 2 > 8000)
        head += FillerLine(8000);
    head += FillerLine(total - head.size() - 2);
    return head + "\r\n";
}

const std::string kNext = "GET /files/next.css HTTP/1.1\r\nHost: a\r\n\r\n";

std::vector<Case> Complete() {
    return {
        {"CrLf", "GET /files/a.txt?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n", "", Outcome::Complete, true,
         "GET", "/files/a.txt?x=1", "HTTP/1.1", {{"Host", "127.0.0.1"}, {"Accept", "*/*"}}},
        {"BareLf", "GET / HTTP/1.0\nHost: a\nAccept: b\n\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.0",
         {{"Host", "a"}, {"Accept", "b"}}},
        {"MixedLineEnds", "GET / HTTP/1.1\r\nHost: a\nX: b\r\n\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.1",
         {{"Host", "a"}, {"X", "b"}}},
        {"BareLfBlankAfterCrLf", "GET / HTTP/1.1\r\nHost: a\r\n\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.1",
         {{"Host", "a"}}},
        {"EmptyLinesBefore", "\r\n\n\r\nPOST /p HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Complete, true, "POST", "/p",
         "HTTP/1.1", {{"Host", "a"}}},
        {"NoHeaderLines", "GET / HTTP/1.0\r\n\r\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.0", {}},
        {"NoHeaderLinesBareLf", "HEAD /x HTTP/1.0\n\n", "", Outcome::Complete, true, "HEAD", "/x", "HTTP/1.0", {}},
        {"ValueWithSurroundingSpaces", "GET / HTTP/1.1\r\nHost: \t a b \t\r\nX-Empty:\r\nX-Tight:v\r\n\r\n", "",
         Outcome::Complete, true, "GET", "/", "HTTP/1.1", {{"Host", "a b"}, {"X-Empty", ""}, {"X-Tight", "v"}}},
        {"TabAndHighBytesInValue", "GET / HTTP/1.1\r\nX: a\tb \xc3\xa9\r\n\r\n", "", Outcome::Complete, true, "GET",
         "/", "HTTP/1.1", {{"X", "a\tb \xc3\xa9"}}},
        // Kept as sent, for RefuseHead to refuse.
        {"SpaceBeforeColonStaysInName", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", "", Outcome::Complete, true, "GET", "/",
         "HTTP/1.1", {{"Host ", "a"}}},
        {"PipelinedRequestAfter", "GET /1 HTTP/1.1\r\nHost: a\r\n\r\n", kNext, Outcome::Complete, true, "GET", "/1",
         "HTTP/1.1", {{"Host", "a"}}},
        {"PipelinedAfterBareLf", "GET /1 HTTP/1.1\nHost: a\n\n", kNext, Outcome::Complete, true, "GET", "/1",
         "HTTP/1.1", {{"Host", "a"}}},
        {"BodyLookingLikeBlankLines", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 6\r\n\r\n", "\r\n\r\n\n\n",
         Outcome::Complete, true, "POST", "/", "HTTP/1.1", {{"Host", "a"}, {"Content-Length", "6"}}},
        // A higher minor version is read as 1.1.
        {"Http12ReadAs11", "GET / HTTP/1.2\r\nHost: a\r\n\r\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.1",
         {{"Host", "a"}}},
        {"Http19ReadAs11", "GET / HTTP/1.9\r\n\r\n", "", Outcome::Complete, true, "GET", "/", "HTTP/1.1"},
        // Bytes past ASCII in the target are the target's reader's to decode.
        {"HighBytesInTarget", "GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n", "", Outcome::Complete, true, "GET", "/caf\xc3\xa9",
         "HTTP/1.1"},
        {"AbsoluteFormKeptAsSent", "GET http://h:1/p?q HTTP/1.1\r\n\r\n", "", Outcome::Complete, true, "GET",
         "http://h:1/p?q", "HTTP/1.1"},
        {"LongestRequestLine", "GET /" + std::string(kMaxRequestLineBytes - 14, 'x') + " HTTP/1.1\r\n\r\n", "",
         Outcome::Complete, true, "GET", "/" + std::string(kMaxRequestLineBytes - 14, 'x'), "HTTP/1.1"},
        // Judging its size is RefuseHead's; the scan reads it whole.
        {"LargestReadWhole", HeadOfSize(kMaxHeadBytes + kSlack), "", Outcome::Complete, true, "GET", "/", "HTTP/1.1"},
    };
}

std::vector<Case> Refused() {
    const std::string fine = "GET / HTTP/1.1\r\nHost: a\r\n";
    return {
        {"Fold", fine + " folded\r\n\r\n", "", Outcome::Malformed},
        {"TabFold", fine + "\tfolded\r\n\r\n", "", Outcome::Malformed},
        {"NoColon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", "", Outcome::Malformed},
        {"EmptyName", fine + ": a\r\n\r\n", "", Outcome::Malformed},
        {"ControlByteInValue", fine + "X: a\x01z\r\n\r\n", "", Outcome::Malformed},
        {"DeleteInName", fine + "X\x7f: a\r\n\r\n", "", Outcome::Malformed},
        {"NulInValue", fine + "X: a\0z\r\n\r\n"s, "", Outcome::Malformed},
        {"BareCrInLine", fine + "X: a\rz\r\n\r\n", "", Outcome::Malformed},
        {"CrCrLf", fine + "X: a\r\r\n\r\n", "", Outcome::Malformed},
        {"ControlByteInTarget", "GET /a\x01 HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"TabInRequestLine", "GET\t/ HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"TabInTarget", "GET /a\tb HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"DeleteInTarget", "GET /a\x7f HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"LetterForVersionDigit", "GET / HTTP/1.x\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"TwoParts", "GET /\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"OnePart", "GET\r\n\r\n", "", Outcome::Malformed},
        {"FourParts", "GET / HTTP/1.1 x\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"TargetWithSpace", "GET /a b HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"DoubleSpace", "GET  / HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"EmptyMethod", " / HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"NonTokenMethod", "GE(T / HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"MethodWithColon", "GE:T / HTTP/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"LowerCaseVersion", "GET / http/1.1\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"LongVersion", "GET / HTTP/1.10\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"VersionWithoutDot", "GET / HTTP/11\r\nHost: a\r\n\r\n", "", Outcome::Malformed},
        {"NotHttp", "GET / FTP/1.1\r\n\r\n", "", Outcome::Malformed},
        // The request behind a refused head is never looked at.
        {"MalformedBeforeRequest", fine + " folded\r\n\r\n", kNext, Outcome::Malformed},
        // Empty lines before the request line are bounded: a stream of them is not a request.
        {"EndlessEmptyLines", "", std::string(80, '\n') + "GET / HTTP/1.1\r\nHost: a\r\n\r\n", Outcome::Malformed,
         false},

        {"Http2", "GET / HTTP/2.0\r\nHost: a\r\n\r\n", "", Outcome::BadVersion},
        {"Http09", "GET / HTTP/0.9\r\n\r\n", "", Outcome::BadVersion},
        {"BadVersionBeforeRequest", "GET / HTTP/3.0\r\nHost: a\r\n\r\n", kNext, Outcome::BadVersion},

        {"NoEndWithinLimit", "", fine + "X: " + std::string(kMaxHeadBytes + kSlack, 'x'), Outcome::TooLarge, false},
        // A request line is refused for its target as soon as it is longer than a head may be.
        {"EndlessRequestLine", "", "GET /" + std::string(kMaxRequestLineBytes, 'x'), Outcome::LongTarget, false},
        {"RequestLineOneBytePastLimit", "",
         "GET /" + std::string(kMaxRequestLineBytes - 13, 'x') + " HTTP/1.1\r\nHost: a\r\n\r\n", Outcome::LongTarget,
         false},
        {"EndOneBytePastLimit", "", HeadOfSize(kMaxHeadBytes + kSlack + 1), Outcome::TooLarge, false},
        {"EndFarPastLimit", "", HeadOfSize(2 * kMaxHeadBytes), Outcome::TooLarge, false},

        // Still waiting: nothing judged until the end (or too much) has arrived.
        {"Nothing", "", "", Outcome::Incomplete, false},
        {"OnlyEmptyLines", "", "\r\n\r\n\n", Outcome::Incomplete, false},
        {"NoBlankLine", "", fine + "Accept: */*\r\n", Outcome::Incomplete, false},
        {"CutInsideLastLineEnd", "", fine + "\r", Outcome::Incomplete, false},
        {"MalformedButNotWhole", "", fine + " folded\r\n", Outcome::Incomplete, false},
        {"JustWithinLimit", "", fine + "X: " + std::string(kMaxHeadBytes + kSlack - fine.size() - 3, 'x'),
         Outcome::Incomplete, false},
    };
}

Fields FieldsOf(const HeadScan& scan) {
    Fields fields;
    for (const auto& [name, value] : scan.head.fields)
        fields.emplace_back(name, value);
    return fields;
}

std::string Describe(const HeadScan& scan) {
    return "outcome " + std::to_string(static_cast<int>(scan.outcome)) + ", length " + std::to_string(scan.length);
}

void ExpectSame(const HeadScan& got, const HeadScan& wanted, const std::string& how) {
    EXPECT_EQ(got.outcome, wanted.outcome) << how;
    EXPECT_EQ(got.length, wanted.length) << how;
    if (got.outcome != Outcome::Complete || wanted.outcome != Outcome::Complete)
        return;
    EXPECT_EQ(got.head.method, wanted.head.method) << how;
    EXPECT_EQ(got.head.target, wanted.head.target) << how;
    EXPECT_EQ(got.head.version, wanted.head.version) << how;
    EXPECT_EQ(FieldsOf(got), FieldsOf(wanted)) << how;
}

// Where the connection looks again from after an incomplete look at `seen` bytes: the end may
// begin within the last three (a "\n\r" waiting for its "\n").
std::size_t ResumeFrom(std::size_t seen) {
    return seen >= 3 ? seen - 3 : 0;
}

class HttpHead : public testing::TestWithParam<Case> {};

TEST_P(HttpHead, OneLook) {
    const Case& c = GetParam();
    const std::string bytes = Bytes(c);  // the head's parts are views into it
    const HeadScan scan = ScanHead(bytes);
    ASSERT_EQ(scan.outcome, c.outcome) << Describe(scan);
    EXPECT_EQ(scan.length, ExpectedLength(c));
    if (c.outcome != Outcome::Complete)
        return;
    EXPECT_EQ(scan.head.method, c.method);
    EXPECT_EQ(scan.head.target, c.target);
    EXPECT_EQ(scan.head.version, c.version);
    if (!c.fields.empty() || c.head.size() < 1024) {
        EXPECT_EQ(FieldsOf(scan), c.fields);
    }
}

// The rows short enough to be cut everywhere and trickled a byte at a time.
std::vector<Case> Short(std::vector<Case> cases) {
    std::erase_if(cases, [](const Case& c) { return Bytes(c).size() > 2048; });
    return cases;
}

class HttpHeadInPieces : public testing::TestWithParam<Case> {};

// Every head short of its last byte waits for more, whatever is wrong with it: a head is
// judged once, whole.
TEST_P(HttpHeadInPieces, EveryCutBeforeTheEndWaits) {
    const Case& c = GetParam();
    for (std::size_t cut = 0; cut < ExpectedLength(c); ++cut) {
        const HeadScan scan = ScanHead(std::string_view(c.head).substr(0, cut));
        EXPECT_EQ(scan.outcome, Outcome::Incomplete) << "cut at " << cut << ": " << Describe(scan);
        EXPECT_EQ(scan.length, 0u) << "cut at " << cut;
    }
}

// Looked at again from where the last look stopped, the bytes give what one look gives.
TEST_P(HttpHeadInPieces, LookingAgainFromWhereTheLastLookStopped) {
    const Case& c = GetParam();
    const std::string bytes = Bytes(c);
    const HeadScan whole = ScanHead(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        const HeadScan first = ScanHead(std::string_view(bytes).substr(0, cut));
        if (first.outcome != Outcome::Incomplete)
            continue;
        ExpectSame(ScanHead(bytes, ResumeFrom(cut)), whole, "resumed after a cut at " + std::to_string(cut));
    }
}

// A head trickled in a byte at a time, each look starting where the last one stopped.
TEST_P(HttpHeadInPieces, ByteByByte) {
    const Case& c = GetParam();
    const std::string bytes = Bytes(c);
    std::size_t from = 0;
    HeadScan scan;
    for (std::size_t seen = 1; seen <= bytes.size(); ++seen) {
        scan = ScanHead(std::string_view(bytes).substr(0, seen), from);
        if (scan.outcome != Outcome::Incomplete)
            break;
        from = ResumeFrom(seen);
    }
    ExpectSame(scan, ScanHead(bytes), "byte by byte");
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Complete, HttpHead, testing::ValuesIn(Complete()), CaseName);
INSTANTIATE_TEST_SUITE_P(Refused, HttpHead, testing::ValuesIn(Refused()), CaseName);
INSTANTIATE_TEST_SUITE_P(Complete, HttpHeadInPieces, testing::ValuesIn(Short(Complete())), CaseName);
INSTANTIATE_TEST_SUITE_P(Refused, HttpHeadInPieces, testing::ValuesIn(Short(Refused())), CaseName);

} // namespace
