// A posted form: the input's first line is the request's Content-Type, the rest its body. Any
// bytes must parse without a crash; a multipart field's value is a part's bytes as sent, so it
// must appear in the body byte for byte.
#include "web/FormFields.h"
#include "web/MultipartFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lineEnd = input.find('\n');
    std::string_view contentType = input.substr(0, lineEnd);
    if (!contentType.empty() && contentType.back() == '\r')
        contentType.remove_suffix(1);
    const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    (void)platform::web::ParseFormBody(contentType, body);
    const auto multipart = platform::web::ParseMultipart(contentType, body);
    Require(multipart.fields.size() <= platform::web::kMaxFormFields);
    for (const auto& field : multipart.fields)
        Require(body.find(field.second) != std::string_view::npos);
    // The url-encoded reading, whatever the content type says.
    const auto encoded = platform::web::ParseUrlEncoded(body);
    Require(encoded.fault == platform::web::FormFault::None || encoded.fields.empty());
    for (const auto& [name, value] : encoded.fields)
        Require(name.size() <= platform::web::kMaxFieldNameBytes && value.size() <= body.size());
    for (const bool plusIsSpace : {false, true})
        Require(platform::web::PercentDecode(body, plusIsSpace).size() <= body.size());
    return 0;
}
