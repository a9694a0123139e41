// Request heads as the listener reads them: the one answer to a head past the size or line
// limit, to a host not named plainly, to a coding in HTTP/1.0 and to a body end that two readers
// could place differently; and every ordinary head let through.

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

// Every HTTP/1.1 case built from these three lines carries a Host line, so only the field a case
// adds decides its answer.
const Fields kBrowser = {{"Host", "127.0.0.1:8888"},
                         {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36"},
                         {"Accept", "*/*"}};

// Takes the fields by value and appends `more` after them, so shared lists such as kBrowser stay
// unchanged and the added lines follow the browser's.
Fields With(Fields fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// Pads the three browser lines with numbered X-Filler lines until there are `count` lines. For
// example, Lines(5) adds fillers "3" and "4". A count of three or less returns kBrowser unchanged.
// Each filler value differs, so no two lines repeat.
Fields Lines(int count) {
    Fields fields = kBrowser;
    while (static_cast<int>(fields.size()) < count)
        fields.emplace_back("X-Filler", std::to_string(fields.size()));
    return fields;
}

// One row of the table: the head to build and the status RefuseHead must give it. The target
// defaults to an origin-form path unless a row supplies its own.
struct Case {
    const char* name;
    const char* version;
    Fields fields;
    int status;  // 0: served
    const char* target = "/files/help.htm";
};

// Builds a GET head from the case and gives 0 when RefuseHead lets it through. Otherwise it checks
// that the refusal both closes the connection and has a body, then returns the refusal's status.
int StatusFor(const Case& c) {
    // The trailing {} starts the field list empty, and the case's fields are copied into it in
    // order.
    RequestHead head{"GET", c.target, c.version, {}};
    for (const auto& [name, value] : c.fields)
        head.fields.emplace_back(name, value);
    const auto refusal = RefuseHead(head);
    if (!refusal)
        return 0;
    // One answer that ends the connection, so nothing after the head is read as a request.
    bool closes = false;
    // Any one header named exactly "Connection" with the exact value "close" is enough; the names
    // and values are compared as written, with case.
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
    // The ten bytes a Cookie line adds beyond its value: the name, the colon, the space and the
    // CRLF.
    const std::size_t cookieLine = std::string("Cookie: \r\n").size();
    // A Cookie value of this length brings the head to exactly kMaxHeadBytes. "sid=" +
    // fits.substr(4) is just as long, so it sits at the limit. "sid=" + fits.substr(3) is one byte
    // longer, so it goes past it. The subtraction needs kMaxHeadBytes to exceed browserBytes plus
    // ten.
    const std::string fits(kMaxHeadBytes - browserBytes - cookieLine, 'c');
    // Status 431 marks heads past the size or line limit. Status 400 marks bad hosts, targets or
    // framing. Status 501 marks codings other than a final chunked.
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
        {"two Host lines", "HTTP/1.1", {{"Host", "a"}, {"Host", "a"}}, 400},
        {"two Host lines in HTTP/1.0", "HTTP/1.0", {{"Host", "a"}, {"host", "b"}}, 400},
        {"a host with a space, a slash and an at", "HTTP/1.1", {{"Host", "a b/c@d"}}, 400},
        {"an invalid host in HTTP/1.0", "HTTP/1.0", {{"Host", "a/b"}}, 400},
        {"a host name and port", "HTTP/1.1", {{"Host", "media.example-home.org:8080"}}, 0},
        {"an IPv6 literal", "HTTP/1.1", {{"Host", "[fe80::1]:80"}}, 0},
        {"an empty host", "HTTP/1.1", {{"Host", ""}}, 0},
        {"a percent-encoded host", "HTTP/1.1", {{"Host", "caf%C3%A9"}}, 0},
        {"a broken percent escape", "HTTP/1.1", {{"Host", "caf%C"}}, 400},
        {"a port that is no number", "HTTP/1.1", {{"Host", "a:8o"}}, 400},
        {"an unclosed literal", "HTTP/1.1", {{"Host", "[::1"}}, 400},
        {"an absolute-form target", "HTTP/1.1", kBrowser, 0, "http://127.0.0.1:8888/files/help.htm"},
        {"an absolute-form target with user info", "HTTP/1.1", kBrowser, 400, "http://u@h/files/help.htm"},
        {"an absolute-form target without a host", "HTTP/1.1", kBrowser, 400, "http:///files/help.htm"},
        {"a length", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}}), 0},
        {"a chunked body", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "Chunked"}}), 0},
        {"the same length twice", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"content-length", "4"}}), 0},
        {"two lengths", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"Content-Length", "40"}}), 400},
        {"length and chunked", "HTTP/1.1", With(kBrowser, {{"Content-Length", "4"}, {"Transfer-Encoding", "chunked"}}), 400},
        {"two codings", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}}), 400},
        {"a space before the colon", "HTTP/1.1", With(kBrowser, {{"Content-Length ", "4"}}), 400},
        // Names that merely begin like a framing header are any other header.
        {"Content-Length-X", "HTTP/1.1", With(kBrowser, {{"Content-Length-X", "4"}}), 0},
        {"Transfer-Encodingx", "HTTP/1.1", With(kBrowser, {{"Transfer-Encodingx", "chunked"}}), 0},
        {"a coding in HTTP/1.0", "HTTP/1.0", {{"Transfer-Encoding", "chunked"}}, 400},
        {"another coding", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "identity"}}), 501},
        {"chunked not last", "HTTP/1.1", With(kBrowser, {{"Transfer-Encoding", "chunked, identity"}}), 501},
    };
    // EXPECT rather than ASSERT lets every row run after one fails, and the row's name shows which
    // one did.
    for (const auto& c : cases)
        EXPECT_EQ(StatusFor(c), c.status) << c.name;
}

} // namespace
