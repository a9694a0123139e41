#include "web/HtmlEscape.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace platform::web {

namespace {

// What each byte is written as: itself, or its entity. Eight bytes an entry, so that one
// fixed-size copy writes any of them and the length says how far the text moved on.
struct HtmlEntity {
    char text[7] = {};
    unsigned char size = 1;
};

struct HtmlEntities {
    HtmlEntity of[256];
    constexpr HtmlEntities() {
        for (int c = 0; c < 256; ++c)
            of[c].text[0] = static_cast<char>(c);
        Set('&', "&amp;");
        Set('<', "&lt;");
        Set('>', "&gt;");
        Set('"', "&quot;");
        Set('\'', "&#39;");
    }
    constexpr void Set(char c, std::string_view entity) {
        HtmlEntity& entry = of[static_cast<unsigned char>(c)];
        for (std::size_t i = 0; i < entity.size(); ++i)
            entry.text[i] = entity[i];
        entry.size = static_cast<unsigned char>(entity.size());
    }
};
constexpr HtmlEntities kHtmlEntities;
static_assert(sizeof(HtmlEntity) == 8);

} // namespace

char* WriteEscapedHtml(char* at, std::string_view text) noexcept {
    for (const char c : text) {
        const HtmlEntity& entity = kHtmlEntities.of[static_cast<unsigned char>(c)];
        std::memcpy(at, &entity, sizeof entity);
        at += entity.size;
    }
    return at;
}

namespace {

// The length of `text` escaped.
std::size_t EscapedSize(std::string_view text) noexcept {
    std::size_t size = 0;
    for (const char c : text)
        size += kHtmlEntities.of[static_cast<unsigned char>(c)].size;
    return size;
}

// Room past the escaped text that the last byte's eight-byte copy may write over.
constexpr std::size_t kCopyOverrun = sizeof(HtmlEntity) - 1;

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    AppendEscapedHtml(out, text);
    return out;
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
    // Measured first, so that the string grows by what it keeps, not by the worst case.
    if (text.empty())
        return;
    const std::size_t start = out.size();
    const std::size_t size = EscapedSize(text);
    out.resize(start + size + kCopyOverrun);
    WriteEscapedHtml(out.data() + start, text);
    out.resize(start + size);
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
