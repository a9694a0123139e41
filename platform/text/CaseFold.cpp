#include "text/CaseFold.h"

#include "text/Encoding.h"
#include "text/FoldedNeedle.h"
#include "text/SimpleCaseFold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    return SimpleCaseFold(cp);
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

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kOnes * 0x80;

// Eight ASCII bytes with their capitals lowered: a byte's top bit is set by the first sum when
// it is 'A' or above and by the second when it is above 'Z'; no sum carries into the next byte.
constexpr std::uint64_t LowerAsciiWord(std::uint64_t word) noexcept {
    const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

// Writes at `o` the fold of the well-formed two-byte character at `p` (lead 0xC2-0xDF, a
// continuation byte after it) when it folds to another two-byte character or stays, and
// returns 2; 0, with nothing written, for anything else. Latin, Greek, Cyrillic, Armenian and
// Hebrew letters are all of two bytes.
std::size_t FoldTwoByteLetter(const char* p, const char* end, char* o) noexcept {
    const auto lead = static_cast<std::uint8_t>(p[0]);
    if (lead < 0xC2 || lead > 0xDF || end - p < 2)
        return 0;
    const auto trail = static_cast<std::uint8_t>(p[1]);
    if ((trail & 0xC0) != 0x80)
        return 0;
    const char32_t cp = char32_t(lead & 0x1F) << 6 | (trail & 0x3F);
    const char32_t folded = SimpleCaseFold(cp);
    if (folded < 0x80 || folded >= 0x800)
        return 0;
    o[0] = static_cast<char>(0xC0 | (folded >> 6));
    o[1] = static_cast<char>(0x80 | (folded & 0x3F));
    return 2;
}

// The length of the three- or four-byte character at `p` when, whatever its later bytes, it
// reads as a code point that does not fold: U+3000-U+9FFF (CJK, kana), U+B000-U+EFFF (Hangul,
// private use) and everything from U+40000; else 0.
std::size_t UnfoldableLength(const char* p, const char* end) noexcept {
    const auto lead = static_cast<std::uint8_t>(p[0]);
    if (((lead >= 0xE3 && lead <= 0xE9) || (lead >= 0xEB && lead <= 0xEE)) && end - p >= 3)
        return 3;
    if (lead >= 0xF1 && lead <= 0xF7 && end - p >= 4)
        return 4;
    return 0;
}

} // namespace

void AppendFolded(std::string& out, std::string_view s) {
    // One pass over the bytes: catalogues hold titles in every script. Plain text is read eight
    // bytes at a time, and the letters of two bytes (most scripts with case) through a fast
    // path; the rest, and any byte that does not begin a well-formed character, go the general
    // way, which may read a stray byte with the bytes after it. Most characters fold to one of
    // the same length; the few that fold longer (U+023A to U+2C65, a stray 0xB5 read as MICRO
    // SIGN to U+03BC) make room as they come.
    const std::size_t at = out.size();
    out.resize(at + s.size());
    char* o = out.data() + at;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & kHighBits) == 0) {
                word = LowerAsciiWord(word);
                std::memcpy(o, &word, 8);
                p += 8;
                o += 8;
                continue;
            }
        }
        const auto c = static_cast<std::uint8_t>(*p);
        if (c < 0x80) {
            *o++ = LowerAscii(*p++);
            continue;
        }
        if (const std::size_t length = FoldTwoByteLetter(p, end, o)) {
            p += length;
            o += length;
            continue;
        }
        if (const std::size_t length = UnfoldableLength(p, end)) {
            for (std::size_t k = 0; k < length; ++k)
                *o++ = *p++;
            continue;
        }
        std::size_t i = static_cast<std::size_t>(p - s.data());
        const char32_t cp = NextCodePoint(s, i);
        const char* const next = s.data() + i;
        const char32_t folded = FoldCodePoint(cp);
        if (folded == cp) {
            std::memmove(o, p, static_cast<std::size_t>(next - p));
            o += next - p;
        } else {
            std::string encoded; // four bytes at most: no allocation
            AppendUtf8(encoded, folded);
            const std::size_t written = static_cast<std::size_t>(o - out.data());
            const std::size_t needed = written + encoded.size() + static_cast<std::size_t>(end - next);
            if (needed > out.size()) {
                out.resize(needed);
                o = out.data() + written;
            }
            std::memcpy(o, encoded.data(), encoded.size());
            o += encoded.size();
        }
        p = next;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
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
