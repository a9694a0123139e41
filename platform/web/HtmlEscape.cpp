#include "web/HtmlEscape.h"

#include <cctype>
#include <cstdio>

namespace platform::web {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    AppendEscapedHtml(out, text);
    return out;
}

namespace {

// The replacement of each byte that needs one; empty for the rest.
struct HtmlEntities {
    std::string_view of[256];
    constexpr HtmlEntities() : of() {
        of[static_cast<unsigned char>('&')] = "&amp;";
        of[static_cast<unsigned char>('<')] = "&lt;";
        of[static_cast<unsigned char>('>')] = "&gt;";
        of[static_cast<unsigned char>('"')] = "&quot;";
        of[static_cast<unsigned char>('\'')] = "&#39;";
    }
};
constexpr HtmlEntities kHtmlEntities;

} // namespace

void AppendEscapedHtml(std::string& out, std::string_view text) {
    // Most texts (titles, names) hold nothing to escape: one look per byte, then one append.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view entity = kHtmlEntities.of[static_cast<unsigned char>(text[i])];
        if (entity.empty())
            continue;
        out.append(text.data() + plain, i - plain);
        out.append(entity);
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string EscapeJsString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '&') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string SafeCssValue(std::string_view value) {
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '#' || c == '%' || c == '.' || c == '-' || c == ' ' || c == ',')
            out += static_cast<char>(c);
    }
    return out;
}

std::string PercentEncode(std::string_view text, bool keepSlashes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
            (keepSlashes && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace platform::web
