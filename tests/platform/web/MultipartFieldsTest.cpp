// Multipart form bodies as browsers post them: every named part becomes a field holding its
// bytes exactly, and a body that is not well formed (or holds bytes that are not UTF-8) gives
// no fields at all.

#include "web/MultipartFields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using platform::web::ParseMultipart;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Each boundary parameter here matches the constant the bodies are built with (kChromium,
// kFirefox, "xyz"). If one changes without the other, every case that uses it posts a body with no
// delimiter and gets no fields.
constexpr const char* kChromiumType = "multipart/form-data; boundary=----WebKitFormBoundary7MA4YWxkTrZu0gW";
constexpr const char* kFirefoxType =
    "multipart/form-data; boundary=----geckoformboundary3c5f0d8e9a1b2c4d6e7f8091a2b3c4d5";
constexpr const char* kPlainType = "multipart/form-data; boundary=xyz";

// `name` becomes the gtest case name through CaseName, so it must be unique within its list and
// use only letters, digits and underscores.
struct Case {
    const char* name;
    std::string contentType;
    std::string body;
    Fields fields;  // in key order, repeated keys in the order posted; empty for "no fields"
};

// Builds one part: its delimiter line, `headers` (each line already ending in CRLF), the blank
// line, then `value`. The CRLF after `value` belongs to the next delimiter. Part("xyz", "", "1")
// gives "--xyz\r\n\r\n1\r\n", a part with no headers, and a body is finished by appending "--" +
// boundary + "--".
std::string Part(const std::string& boundary, const std::string& headers, const std::string& value) {
    return "--" + boundary + "\r\n" + headers + "\r\n" + value + "\r\n";
}

// The name goes between the quotes exactly as given, with no escaping. A case that wants a quote
// or backslash in a name passes it already escaped, as QuotedNamesWithEscapes does.
std::string Named(const std::string& boundary, const std::string& name, const std::string& value) {
    return Part(boundary, "Content-Disposition: form-data; name=\"" + name + "\"\r\n", value);
}

const std::string kChromium = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
const std::string kFirefox = "----geckoformboundary3c5f0d8e9a1b2c4d6e7f8091a2b3c4d5";
// LongestBoundary accepts this 70-byte boundary, while Malformed's boundary71 is one byte longer
// and must give nothing.
const std::string kBoundary70(70, 'b');
// A file's bytes: line ends, NULs and near-delimiters, all of them text.
const std::string kFileBytes = "PNG\r\n\x1a\n\0\0\r\n--xy\r\n-\r\n----WebKitFormBoundary"s;
// Bytes that are not text: every field must be UTF-8, a file part too.
const std::string kBinary = "\x89PNG\r\n\x1a\n\0\0\r\n--xy\r\n-\r\n----WebKitFormBoundary\xff"s;

// Expected keys are in byte order, not posting order: "Form1.Name" precedes "_arg" because 'F' is
// below '_'. The three "tag" values of RepeatedNamesKeptInOrder still keep their posting order
// after "b".
std::vector<Case> WellFormed() {
    // Delimiter look-alikes must not end a part: "--xyz" in mid-line, "--xyzz", "--xyz \tx", and
    // the "--xyz--" inside the preamble. Spaces and tabs after a real delimiter are allowed. A
    // part after the closing delimiter is epilogue, and a body holding only that delimiter is well
    // formed.
    return {
        {"ChromiumPostback", kChromiumType,
         Named(kChromium, "_token", "f3a9") + Named(kChromium, "_event", "Form1.Save") +
             Named(kChromium, "_arg", "") + Named(kChromium, "Form1.Name", "Ærøskøbing") + "--" +
             kChromium + "--\r\n",
         {{"Form1.Name", "Ærøskøbing"}, {"_arg", ""}, {"_event", "Form1.Save"}, {"_token", "f3a9"}}},
        {"FirefoxFileWithControlBytes", kFirefoxType,
         Named(kFirefox, "_token", "t") +
             Part(kFirefox,
                  "Content-Disposition: form-data; name=\"picture\"; filename=\"a.png\"\r\n"
                  "Content-Type: image/png\r\n",
                  kFileBytes) +
             "--" + kFirefox + "--\r\n",
         {{"_token", "t"}, {"picture", kFileBytes}}},
        {"QuotedBoundaryParametersInAnyCaseAndOrder",
         "Multipart/Form-Data; charset=UTF-8; BOUNDARY=\"" + kFirefox + "\"",
         Named(kFirefox, "a", "1") + "--" + kFirefox + "--",
         {{"a", "1"}}},
        {"EmptyFileField", kChromiumType,
         Part(kChromium,
              "Content-Disposition: form-data; name=\"file\"; filename=\"\"\r\n"
              "Content-Type: application/octet-stream\r\n",
              "") +
             "--" + kChromium + "--\r\n",
         {{"file", ""}}},
        {"RepeatedNamesKeptInOrder", kPlainType,
         Named("xyz", "tag", "second? no, first") + Named("xyz", "b", "x") +
             Named("xyz", "tag", "then this") + Named("xyz", "tag", "") + "--xyz--",
         {{"b", "x"}, {"tag", "second? no, first"}, {"tag", "then this"}, {"tag", ""}}},
        {"LineEndsInsideValueKept", kPlainType,
         Named("xyz", "memo", "line 1\r\nline 2\r\n\r\n") + Named("xyz", "lf", "\n\r") + "--xyz--",
         {{"lf", "\n\r"}, {"memo", "line 1\r\nline 2\r\n\r\n"}}},
        {"PreambleAndEpilogueIgnored", kPlainType,
         "This is a preamble with --xyz-- in it.\r\n" + Named("xyz", "a", "1") +
             "--xyz--\r\nThis is an epilogue.\r\n--xyz\r\nContent-Disposition: form-data; "
             "name=\"late\"\r\n\r\nno\r\n",
         {{"a", "1"}}},
        {"BoundaryTextInsideValue", kPlainType,
         Named("xyz", "a", "x--xyz\r\nx\r\n--xyzz\r\n--xyz \tx\r\n\r\n--xy") + "--xyz--",
         {{"a", "x--xyz\r\nx\r\n--xyzz\r\n--xyz \tx\r\n\r\n--xy"}}},
        {"HeaderNamesInAnyCaseAndLooseSpacing", kPlainType,
         "--xyz\r\ncontent-type: text/plain\r\nCONTENT-DISPOSITION:   Form-Data ;  "
         "filename=\"n\\\"x\" ;name = \"a\"  \r\n\r\n1\r\n"
         "--xyz\r\ncontent-disposition:form-data;name=plain_token \t;x=y\r\n\r\n2\r\n--xyz--",
         {{"a", "1"}, {"plain_token", "2"}}},
        {"QuotedNamesWithEscapes", kPlainType,
         Named("xyz", "say \\\"hi\\\"", "1") + Named("xyz", "back\\\\slash", "2") +
             Named("xyz", "C:\\dir", "3") + Named("xyz", "semi;colon=x", "4") + "--xyz--",
         {{"C:\\dir", "3"}, {"back\\slash", "2"}, {"say \"hi\"", "1"}, {"semi;colon=x", "4"}}},
        {"PartsWithoutANameLeftOut", kPlainType,
         Part("xyz", "Content-Type: text/plain\r\n", "anonymous") + Part("xyz", "", "no headers") +
             Part("xyz", "Content-Disposition: attachment; name=\"x\"\r\n", "not a field") +
             Named("xyz", "kept", "yes") + "--xyz--",
         {{"kept", "yes"}}},
        {"PaddingAfterBoundary", kPlainType,
         "--xyz \t \r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--xyz  \r\n"
         "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--xyz--  ",
         {{"a", "1"}, {"b", "2"}}},
        {"LongestBoundary", "multipart/form-data; boundary=" + kBoundary70,
         Named(kBoundary70, "a", "1") + "--" + kBoundary70 + "--",
         {{"a", "1"}}},
        {"OnlyTheClosingDelimiter", kPlainType, "--xyz--\r\n", {}},
    };
}

// Every case expects no fields at all, so keeping the parts read before the fault fails here.
// UnclosedQuotedBoundary's body really is delimited by "xyz", so only refusing the content type
// gives nothing.
std::vector<Case> Malformed() {
    // Two whole parts with no closing delimiter; each case adds its own ending or none.
    const std::string twoFields = Named("xyz", "a", "1") + Named("xyz", "b", "2");
    const std::string boundary71(71, 'b');
    // FileOfBytesThatAreNotText matches FirefoxFileWithControlBytes except that the file holds
    // kBinary, so the UTF-8 check alone separates the two.
    return {
        {"NoBoundary", "multipart/form-data", twoFields + "--xyz--", {}},
        {"FileOfBytesThatAreNotText", kFirefoxType,
         Named(kFirefox, "_token", "t") +
             Part(kFirefox,
                  "Content-Disposition: form-data; name=\"picture\"; filename=\"a.png\"\r\n"
                  "Content-Type: image/png\r\n",
                  kBinary) +
             "--" + kFirefox + "--\r\n",
         {}},
        {"EmptyBoundary", "multipart/form-data; boundary=\"\"", twoFields + "--xyz--", {}},
        {"UnclosedQuotedBoundary", "multipart/form-data; boundary=\"xyz", twoFields + "--xyz--", {}},
        {"OverlongBoundary", "multipart/form-data; boundary=" + boundary71,
         Named(boundary71, "a", "1") + "--" + boundary71 + "--", {}},
        {"NotMultipart", "application/x-www-form-urlencoded; boundary=xyz", twoFields + "--xyz--", {}},
        {"NoClosingDelimiter", kPlainType, twoFields, {}},
        {"TruncatedClosingDelimiter", kPlainType, twoFields + "--xyz-", {}},
        {"ClosingDelimiterNotAtLineStart", kPlainType, Named("xyz", "a", "1x--xyz--"), {}},
        {"NoDelimiterAtAll", kPlainType, "a=1&b=2", {}},
        {"PartWithoutBlankLine", kPlainType,
         Named("xyz", "a", "1") + "--xyz\r\nContent-Disposition: form-data; name=\"b\"\r\n2\r\n--xyz--",
         {}},
        {"EmptyPart", kPlainType, Named("xyz", "a", "1") + "--xyz\r\n\r\n--xyz--", {}},
    };
}

// Copies the fields in the container's iteration order, so comparing with Fields checks order as
// well as content, and gtest can print both sides.
Fields InOrder(const platform::web::FormBody& body) {
    return {body.fields.begin(), body.fields.end()};
}

class MultipartCase : public testing::TestWithParam<Case> {};

TEST_P(MultipartCase, GivesTheFieldsAsPosted) {
    const Case& c = GetParam();
    EXPECT_EQ(InOrder(ParseMultipart(c.contentType, c.body)), c.fields);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Both lists run the same test; the suite prefix keeps the names apart, e.g.
// WellFormed/MultipartCase.GivesTheFieldsAsPosted/ChromiumPostback.
INSTANTIATE_TEST_SUITE_P(WellFormed, MultipartCase, testing::ValuesIn(WellFormed()), CaseName);
INSTANTIATE_TEST_SUITE_P(Malformed, MultipartCase, testing::ValuesIn(Malformed()), CaseName);

// A body cut short anywhere is never taken for a whole one.
TEST(Multipart, EveryTruncationGivesNoFields) {
    // The value "1\r\n" ends in a CRLF that is data, so cuts fall before, inside and after it. The
    // empty "b" lets a cut end right after a blank line.
    const std::string body = Named("xyz", "a", "1\r\n") + Named("xyz", "b", "") + "--xyz--";
    // The whole body must parse first, or every truncation below would pass for the wrong reason.
    ASSERT_EQ(InOrder(ParseMultipart(kPlainType, body)), (Fields{{"a", "1\r\n"}, {"b", ""}}));
    // Every proper prefix, from the empty body to the one lacking only the last '-'; streaming
    // `size` names the failing cut.
    for (std::size_t size = 0; size < body.size(); ++size)
        EXPECT_EQ(InOrder(ParseMultipart(kPlainType, body.substr(0, size))), Fields{}) << size;
}

// An upload as large as a body may be, full of line ends and near-delimiters, comes back
// byte for byte.
TEST(Multipart, LargeValueComesBackWhole) {
    std::string value;
    // Appends pieces until the value reaches 1,048,576 − 4,096 = 1,044,480 bytes. Piece i holds
    // "\r\n--", the first i % size characters of the boundary, then CR, LF, NUL and 'x'. The
    // prefix is always at least one character short, so no whole delimiter appears in the value.
    for (int i = 0; value.size() < (1u << 20) - 4096; ++i)
        value += "\r\n--" + kChromium.substr(0, static_cast<std::size_t>(i) % kChromium.size()) + "\r\n\0x"s;
    const std::string body = Named(kChromium, "_token", "t") + Named(kChromium, "upload", value) +
                             "--" + kChromium + "--\r\n";
    const auto fields = InOrder(ParseMultipart(kChromiumType, body));
    // "_token" sorts before "upload" ('_' is below 'u'), so the indexes below are fixed.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"_token", "t"}));
    EXPECT_EQ(fields[1].first, "upload");
    // Compared as a whole, not with EXPECT_EQ: a failure would print a megabyte and its diff.
    EXPECT_EQ(fields[1].second.size(), value.size());
    EXPECT_TRUE(fields[1].second == value);
}

} // namespace
