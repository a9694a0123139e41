#include "media/MmshRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::media;

namespace {

// One row of the table; `name` also becomes the test's name through the generator below, so each
// must be unique and a valid test name.
struct RequestCase {
    const char* name;
    std::string bytes;
    MmshParseState state;
    // Read only when `state` is Complete; the other rows carry Other as filler.
    MmshRequestKind kind;
};

// What ffmpeg sends for the stream it plays: its last Pragma line runs into the next header.
const std::string kFfmpegPlay =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:8080\r\n"
    "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Pragma: stream-switch-count=2\r\nPragma: stream-switch-entry=ffff:1:0 ffff:2:0 \r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0Connection: Close\r\n\r\n";

const std::string kFfmpegDescribe =
    "GET / HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
    "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:8080\r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,max-duration=0\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";

class MmshRequestCases : public testing::TestWithParam<RequestCase> {};

} // namespace

TEST_P(MmshRequestCases, Classifies) {
    const auto& c = GetParam();
    const auto result = ParseMmshRequest(c.bytes);
    // The kind is compared only for a complete parse, since an unfinished or non-HTTP result has
    // no request to classify.
    ASSERT_EQ(result.state, c.state);
    if (c.state == MmshParseState::Complete)
        EXPECT_EQ(result.request.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MmshRequestCases,
    testing::Values(
        RequestCase{"FfmpegDescribe", kFfmpegDescribe, MmshParseState::Complete, MmshRequestKind::Describe},
        RequestCase{"FfmpegPlayWithMalformedPragma", kFfmpegPlay, MmshParseState::Complete,
                    MmshRequestKind::Play},
        RequestCase{"PlayAmongDirectivesOnOneLine",
                    "GET /x HTTP/1.0\r\nUser-Agent: NSPlayer/7.10.0.3059\r\n"
                    "Pragma: no-cache, xPlayStrm=1 ,rate=1.0\r\n\r\n",
                    MmshParseState::Complete, MmshRequestKind::Play},
        RequestCase{"PlayStreamZeroIsDescribe",
                    "GET / HTTP/1.0\r\nUser-Agent: NSPlayer/7.10.0.3059\r\nPragma: xPlayStrm=0\r\n\r\n",
                    MmshParseState::Complete, MmshRequestKind::Describe},
        RequestCase{"ClientGuidWithoutPlayerAgent",
                    "GET / HTTP/1.1\r\nUser-Agent: Other\r\nPragma: xClientGUID={1}\r\npragma: XPLAYSTRM=1\r\n\r\n",
                    MmshParseState::Complete, MmshRequestKind::Play},
        RequestCase{"OtherClientGetsPlainAsf",
                    "GET / HTTP/1.1\r\nUser-Agent: Lavf/59.27.100\r\nAccept: */*\r\nRange: bytes=0-\r\n\r\n",
                    MmshParseState::Complete, MmshRequestKind::PlainAsf},
        RequestCase{"BareLineFeeds", "GET / HTTP/1.0\nUser-Agent: NSPlayer/4.1\n\n",
                    MmshParseState::Complete, MmshRequestKind::Describe},
        RequestCase{"Post",
                    "POST / HTTP/1.0\r\nUser-Agent: NSPlayer/7.10\r\nContent-Length: 3\r\n\r\nabc",
                    MmshParseState::Complete, MmshRequestKind::Post},
        RequestCase{"OtherMethod", "DELETE / HTTP/1.1\r\n\r\n", MmshParseState::Complete,
                    MmshRequestKind::Other},
        RequestCase{"PartialMethod", "GE", MmshParseState::Incomplete, MmshRequestKind::Other},
        RequestCase{"HeadersNotFinished", "GET / HTTP/1.1\r\nUser-Agent: NSPlayer\r\n",
                    MmshParseState::Incomplete, MmshRequestKind::Other},
        // The first command of the TCP protocol players try before HTTP.
        RequestCase{"BinaryFirstBytes", std::string("\x01\x00\x00\x00\xce\xfa\x0b\xb0", 8),
                    MmshParseState::NotHttp, MmshRequestKind::Other},
        RequestCase{"LowerCaseMethod", "get / HTTP/1.0\r\n\r\n", MmshParseState::NotHttp,
                    MmshRequestKind::Other},
        RequestCase{"NoVersion", "GET /\r\n\r\n", MmshParseState::NotHttp, MmshRequestKind::Other},
        RequestCase{"EndlessHeaders", "GET / HTTP/1.1\r\nX: " + std::string(kMaxMmshRequestBytes, 'a'),
                    MmshParseState::NotHttp, MmshRequestKind::Other}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(MmshRequestTest, KeepsRequestLineAndLengthOfHead) {
    const std::string bytes = "GET /station HTTP/1.0\r\nUser-Agent: NSPlayer/4.1\r\n\r\nextra";
    const auto result = ParseMmshRequest(bytes);
    ASSERT_EQ(result.state, MmshParseState::Complete);
    EXPECT_EQ(result.request.method, "GET");
    EXPECT_EQ(result.request.target, "/station");
    EXPECT_EQ(result.request.version, "HTTP/1.0");
    // headerBytes runs through the blank line that ends the head: the five bytes of "extra" after
    // it are not counted.
    EXPECT_EQ(result.request.headerBytes, bytes.size() - 5);
}
