// Posted form bodies are read whole or refused whole: every field well-formed UTF-8, no more
// fields than a page posts, read in one pass however the body is made.

#include "web/FormFields.h"
#include "web/MultipartFields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::web::FormFault;
using platform::web::kMaxFieldNameBytes;
using platform::web::kMaxFormFields;
using platform::web::ParseFormBody;

// The boundary xyz in the multipart type matches the one that MultipartOf and the MultipartTooMany
// case write.
constexpr const char* kEncoded = "application/x-www-form-urlencoded";
constexpr const char* kMultipart = "multipart/form-data; boundary=xyz";

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string out;
    // Reserving the full size up front means the loop appends without reallocating, even for the
    // megabyte bodies below.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Builds a one-field multipart body with the name and value inserted as raw bytes, with no
// encoding step, so invalid UTF-8 reaches the parser as given.
std::string MultipartOf(const std::string& name, const std::string& value) {
    return "--xyz\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n--xyz--\r\n";
}

// name becomes the test's name, and fault is the result ParseFormBody must report; None means the
// body must be read.
struct BodyCase {
    const char* name;
    std::string contentType;
    std::string body;
    FormFault fault;
};

class FormBodyCase : public testing::TestWithParam<BodyCase> {};

// A body either fails with no fields at all or reads with at least one field; a partly read body
// fails the test.
TEST_P(FormBodyCase, IsReadOrRefusedWhole) {
    const BodyCase& c = GetParam();
    const auto read = ParseFormBody(c.contentType, c.body);
    EXPECT_EQ(read.fault, c.fault);
    if (c.fault != FormFault::None)
        EXPECT_TRUE(read.fields.empty());
    else
        EXPECT_FALSE(read.fields.empty());
}

// The limit cases sit on both sides of each bound. MostFields has exactly kMaxFormFields fields
// and OneFieldTooMany has one more. EmptyFieldsCount shows that empty pieces count too: "a=1" plus
// kMaxFormFields ampersands splits into kMaxFormFields + 1 fields.
std::vector<BodyCase> Cases() {
    return {
        {"PlainName", kEncoded, "name=owner&pw=x", FormFault::None},
        {"TwoByteLetter", kEncoded, "name=%C3%A9mile", FormFault::None},
        {"FourByteLetter", kEncoded, "name=%F0%9F%8E%B5", FormFault::None},
        {"HighestCodePoint", kEncoded, "name=%F4%8F%BF%BF", FormFault::None},
        // 'o' (U+006F) as two and three bytes.
        {"OverlongTwoBytes", kEncoded, "name=%C1%AFwner", FormFault::NotUtf8},
        {"OverlongThreeBytes", kEncoded, "name=%E0%81%AFwner", FormFault::NotUtf8},
        {"OverlongFourBytes", kEncoded, "name=%F0%80%81%AFwner", FormFault::NotUtf8},
        {"BadContinuation", kEncoded, "name=%C1/wn%C1%25r", FormFault::NotUtf8},
        {"LoneContinuation", kEncoded, "name=%80wner", FormFault::NotUtf8},
        {"CutShort", kEncoded, "name=owne%C3", FormFault::NotUtf8},
        {"Surrogate", kEncoded, "name=%ED%A0%80", FormFault::NotUtf8},
        {"PastU10FFFF", kEncoded, "name=%F4%90%80%80", FormFault::NotUtf8},
        {"BadInTheFieldName", kEncoded, "n%C0%80me=owner", FormFault::NotUtf8},
        {"BadAfterGoodFields", kEncoded, "a=1&b=2&name=%C1%AFwner", FormFault::NotUtf8},
        {"MultipartOverlong", kMultipart, MultipartOf("name", "\xC1\xAFwner"), FormFault::NotUtf8},
        {"MultipartSurrogate", kMultipart, MultipartOf("name", "\xED\xBF\xBF"), FormFault::NotUtf8},
        {"MultipartBadName", kMultipart, MultipartOf("n\xFFme", "owner"), FormFault::NotUtf8},
        {"MostFields", kEncoded, Repeated("a=1&", kMaxFormFields - 1) + "a=1", FormFault::None},
        {"OneFieldTooMany", kEncoded, Repeated("a=1&", kMaxFormFields) + "a=1", FormFault::TooManyFields},
        {"EmptyFieldsCount", kEncoded, "a=1" + Repeated("&", kMaxFormFields), FormFault::TooManyFields},
        {"MultipartTooMany", kMultipart,
         Repeated("--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n", kMaxFormFields + 1) + "--xyz--",
         FormFault::TooManyFields},
        {"LongestName", kEncoded, std::string(kMaxFieldNameBytes, 'n') + "=1", FormFault::None},
        {"NameTooLong", kEncoded, std::string(kMaxFieldNameBytes + 1, 'n') + "=1", FormFault::NameTooLong},
    };
}

// Each case's name becomes its test name, so names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Bodies, FormBodyCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// A megabyte of empty or one-letter fields is refused, not read into a table of half a million.
TEST(FormBody, AMegabyteOfFieldsIsRefusedAtTheBound) {
    // The pieces range from a bare separator to an empty-valued field, so every field in these
    // bodies is empty or a single letter.
    for (const std::string piece : {"&", "a&", "=&", "a=&"}) {
        // Each body is just under one megabyte; for example, "a=&" of 3 bytes is repeated 349525
        // times, giving 1048575 bytes. ParseUrlEncoded is called directly, with no content type.
        const std::string body = Repeated(piece, (1u << 20) / piece.size());
        const auto read = platform::web::ParseUrlEncoded(body);
        EXPECT_EQ(read.fault, FormFault::TooManyFields) << piece;
        EXPECT_TRUE(read.fields.empty());
    }
}

} // namespace
