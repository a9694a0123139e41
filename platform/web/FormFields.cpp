/*
 * Splits a posted body into fields by its content type. Url-encoded pairs are cut at "&" and "=",
 * percent-decoded and handed one by one to AddFormField, which may refuse the body. Multipart
 * bodies go to ParseMultipart with the whole content type string.
 */
#include "web/FormFields.h"

#include "text/CaseFold.h"
#include "text/HexDigit.h"
#include "web/MultipartFields.h"

namespace platform::web {

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A "%" is decoded only with two hex digits after it; otherwise it is kept as it stands,
        // like "%4" at the end. A decoded "%2B" gives "+", never a space, since it skips the plus
        // check.
        if (c == '%' && i + 2 < text.size()) {
            const int high = platform::text::HexDigitValue(text[i + 1]);
            const int low = platform::text::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

FormBody ParseUrlEncoded(std::string_view body) {
    FormBody form;
    std::size_t start = 0;
    std::size_t pieces = 0;
    // The "<=" makes a trailing "&", or an empty body, yield one last empty piece: "a=1&" counts
    // two pieces.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const auto pair = body.substr(start, end - start);
        start = end + 1;
        // Too many pieces drops even the fields added so far and stops before decoding more.
        if (++pieces > kMaxFormFields)
            return {{}, FormFault::TooManyFields};
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        if (!AddFormField(form, PercentDecode(pair.substr(0, equals), true),
                          equals == std::string_view::npos ? std::string()
                                                           : PercentDecode(pair.substr(equals + 1), true)))
            break;
    }
    return form;
}

FormBody ParseFormBody(std::string_view contentType, std::string_view body) {
    if (platform::text::StartsWithIgnoreCase(contentType, "application/x-www-form-urlencoded"))
        return ParseUrlEncoded(body);
    if (platform::text::StartsWithIgnoreCase(contentType, "multipart/form-data"))
        return ParseMultipart(contentType, body);
    return {};
}

} // namespace platform::web
