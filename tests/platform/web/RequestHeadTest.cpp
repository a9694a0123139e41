// Request heads as the listener receives them from the HTTP library: the one answer to a head
// past the size or line limit, to an HTTP/1.1 head without its host, and to a body end that two
// readers could place differently; and every ordinary head let through.

#include "web/ListenerLimits.h"
#include "web/RequestFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::web::kMaxHeadBytes;
using platform::web::RefuseHead;
using platform::web::RequestHead;

using Fields = std::vector<std::pair<std::string, std::string>>;

const Fields kBrowser = {{"Host", "127.0.0.1:8888"},
                         {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36"},
                         {"Accept", "*/*"}};

Fields With(Fields fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

Fields Lines(int count) {
    Fields fields = kBrowser;
    while (static_cast<int>(fields.size()) < count)
        fields.emplace_back("X-Filler", std::to_string(fields.size()));
    return fields;
}

struct Case {
    const char* name;
    const char* version;
    Fields fields;
    int status;  // 0: served
};

int StatusFor(const Case& c) {
    RequestHead head{"GET", "/files/help.htm", c.version, {}};
    for (const auto& [name, value] : c.fields)
        head.fields.emplace_back(name, value);
    const auto refusal = RefuseHead(head);
    if (!refusal)
        return 0;
    // One answer that ends the connection, so nothing after the head is read as a request.
    bool closes = false;
    for (const auto& [name, value] : refusal->headers)
        closes |= name == "Connection" && value == "close";
    EXPECT_TRUE(closes) << c.name;
    EXPECT_FALSE(refusal->body.empty()) << c.name;
    return refusal->status;
}

TEST(RequestHead, EachHeadGetsItsOneAnswer) {
    // The head's own lines ("GET /files/help.htm HTTP/1.1", the three browser lines, the end)
    // come to this; a cookie fills the rest up to the limit.
    const std::size_t browserBytes = platform::web::HeadBytes(
        {"GET", "/files/help.htm", "HTTP/1.1",
         {{"Host", "127.0.0.1:8888"},
          {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36"},
          {"Accept", "*/*"}}});
    const std::size_t cookieLine = std::string("Cookie: \r\n").size();
    const std::string fits(kMaxHeadBytes - browserBytes - cookieLine, 'c');
    const std::vector<Case> cases = {
        {"a browser's head", "HTTP/1.1", kBrowser, 0},
        {"100 lines", "HTTP/1.1", Lines(100), 0},
        {"101 lines", "HTTP/1.1", Lines(101), 431},
        {"100,000 lines", "HTTP/1.1", Lines(100000), 431},
        {"a cookie filling the head to the limit", "HTTP/1.1", With(kBrowser, {{"Cookie", "sid=" + fits.substr(4)}}), 0},
        {"a cookie one byte past it", "HTTP/1.1", With(kBrowser, {{"Cookie", "sid=" + fits.substr(3)}}), 431},
        {"a 60 KB cookie beside other long lines", "HTTP/1.1",
         With(kBrowser, {{"Cookie", std::string(60000, 'c')}, {"X-Long", std::string(6000, 'x')}}), 431},
        {"an 81,000-byte line", "HTTP/1.1", With(kBrowser, {{"X-Long", std::string(81000, 'x')}}), 431},
        {"HTTP/1.1 without Host", "HTTP/1.1", {{"User-Agent", "Mozilla/5.0"}}, 400},
        {"host in lower case", "HTTP/1.1", {{"host", "127.0.0.1"}}, 0},
        {"HTTP/1.0 without Host", "HTTP/1.0", {{"User-Agent", "Mozilla/5.0"}}, 0},
        {"a length", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}}), 0},
        {"a chunked body", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "Chunked"}}), 0},
        {"the same length twice", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"content-length", "4"}}), 0},
        {"two lengths", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"Content-Length", "40"}}), 400},
        {"length and chunked", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"Transfer-Encoding", "chunked"}}), 400},
        {"two codings", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}}), 400},
        {"a space before the colon", "HTTP/1.1", With(kBrowser, {{"Content-Length ", "4"}}), 400},
        {"a length folded into its name", "HTTP/1.1", With(kBrowser, {{"Content-Length0", "4"}}), 400},
        {"a coding folded into its name", "HTTP/1.1", With(kBrowser, {{"Transfer-Encodingx", "chunked"}}), 400},
        {"another coding", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "identity"}}), 501},
        {"chunked not last", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "chunked, identity"}}), 501},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusFor(c), c.status) << c.name;
}

} // namespace
