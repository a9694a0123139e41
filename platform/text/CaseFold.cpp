#include "text/CaseFold.h"

#include "text/Encoding.h"
#include "text/FoldedNeedle.h"

#include <algorithm>
#include <cstdint>

namespace platform::text {
namespace {

// Decodes one code point at `i` and advances; invalid bytes come back as themselves.
char32_t NextCodePoint(std::string_view s, std::size_t& i) noexcept {
    const auto c = static_cast<std::uint8_t>(s[i]);
    std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
    i += extra + 1;
    return cp;
}

char32_t FoldCodePoint(char32_t cp) noexcept {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    if (cp < 0x80)
        return cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32;
    switch (cp) {
    case 0x0160: return 0x0161; // S caron
    case 0x0152: return 0x0153; // OE
    case 0x017D: return 0x017E; // Z caron
    case 0x0178: return 0x00FF; // Y diaeresis
    default: return cp;
    }
}

bool IsAscii(std::string_view s) noexcept {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void AppendLowered(std::string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size());
    std::transform(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(at), LowerAscii);
}

} // namespace

void AppendFolded(std::string& out, std::string_view s) {
    if (IsAscii(s)) {
        AppendLowered(out, s);
        return;
    }
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(s, i);
        const char32_t folded = FoldCodePoint(cp);
        if (folded == cp)
            out.append(s.substr(start, i - start));
        else
            AppendUtf8(out, folded);
    }
}

void AppendSortKey(std::string& out, std::string_view s) {
    // The same steps as CompareIgnoreCase, which reads a stray byte as a code point of its own.
    // Written as UTF-8 (any value up to 21 bits), the code points keep their order byte by byte,
    // and no code point's bytes are the start of another's.
    if (IsAscii(s)) {
        AppendLowered(out, s);
        return;
    }
    for (std::size_t i = 0; i < s.size();)
        AppendUtf8(out, FoldCodePoint(NextCodePoint(s, i)));
}

std::string FoldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendFolded(out, s);
    return out;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return out;
}

int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<std::uint8_t>(a[i]);
        const auto cb = static_cast<std::uint8_t>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            const char la = LowerAscii(static_cast<char>(ca));
            const char lb = LowerAscii(static_cast<char>(cb));
            if (la != lb)
                return la < lb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const char32_t fa = FoldCodePoint(NextCodePoint(a, i));
        const char32_t fb = FoldCodePoint(NextCodePoint(b, j));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    return CompareIgnoreCase(a, b) == 0;
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
    return FoldedNeedle(needle).FoundIn(haystack);
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) noexcept {
    // Compare character by character so that a prefix ending inside a character never matches.
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < prefix.size()) {
        if (i >= s.size())
            return false;
        if (FoldCodePoint(NextCodePoint(s, i)) != FoldCodePoint(NextCodePoint(prefix, j)))
            return false;
    }
    return true;
}

} // namespace platform::text
