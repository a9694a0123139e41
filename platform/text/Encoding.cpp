#include "text/Encoding.h"

#include "text/Utf8Blocks.h"

#include <cstdint>
#include <cstring>

namespace platform::text {
namespace {

// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes, kept as the C1 control of that value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The length of the valid UTF-8 sequence at `i` (a lead byte above 0x7F), 0 when invalid.
std::size_t SequenceLength(std::string_view bytes, std::size_t i) noexcept {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    std::size_t extra;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + extra >= bytes.size())
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<std::uint8_t>(bytes[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

// The length of the longest prefix of `bytes` that is valid UTF-8, from `i` on.
std::size_t ValidUtf8Prefix(std::string_view bytes, std::size_t i = 0) noexcept {
    const std::size_t n = bytes.size();
    while (i < n) {
        // Most text is ASCII: step over it eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0)
            return i;
        i += length;
    }
    return n;
}

// A table-driven automaton for whole-text checks: each byte's row holds, for every state, the
// next state as a shift into that row, so a byte costs a load and a shift, with no branch on
// the kind of character (text in other scripts mixes kinds at every character).
enum Utf8State : int {
    kAccept,
    kError,
    kTail1, // continuation bytes still due
    kTail2,
    kTail3,
    kAfterE0, // second bytes of a narrower range
    kAfterED,
    kAfterF0,
    kAfterF4,
    kStateCount
};
constexpr int kStateBits = 6;

constexpr int NextUtf8State(int state, unsigned byte) noexcept {
    const bool continuation = (byte & 0xC0) == 0x80;
    switch (state) {
    case kAccept:
        if (byte < 0x80) return kAccept;
        if (byte >= 0xC2 && byte <= 0xDF) return kTail1;
        // The second byte's range is what rules out overlong forms, surrogates and values
        // beyond Unicode.
        if (byte == 0xE0) return kAfterE0;
        if (byte == 0xED) return kAfterED;
        if (byte >= 0xE1 && byte <= 0xEF) return kTail2;
        if (byte == 0xF0) return kAfterF0;
        if (byte == 0xF4) return kAfterF4;
        if (byte >= 0xF1 && byte <= 0xF3) return kTail3;
        return kError;
    case kTail1: return continuation ? kAccept : kError;
    case kTail2: return continuation ? kTail1 : kError;
    case kTail3: return continuation ? kTail2 : kError;
    case kAfterE0: return byte >= 0xA0 && byte <= 0xBF ? kTail1 : kError;
    case kAfterED: return byte >= 0x80 && byte <= 0x9F ? kTail1 : kError;
    case kAfterF0: return byte >= 0x90 && byte <= 0xBF ? kTail2 : kError;
    case kAfterF4: return byte >= 0x80 && byte <= 0x8F ? kTail2 : kError;
    default: return kError;
    }
}

struct Utf8Rows {
    std::uint64_t next[256];
    constexpr Utf8Rows() : next() {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (int state = 0; state < kStateCount; ++state)
                next[byte] |= std::uint64_t(NextUtf8State(state, byte) * kStateBits) << (state * kStateBits);
    }
};
constexpr Utf8Rows kUtf8Rows;

// Whether all of `bytes` is UTF-8: runs of plain ASCII are stepped over a chunk at a time, and
// a damaged file is given up on at the end of the chunk where it goes wrong.
bool IsWholeUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    std::uint64_t state = kAccept;
    constexpr std::size_t kChunk = 32;
    while (end - p >= std::ptrdiff_t(kChunk)) {
        std::uint64_t high = 0;
        if (state == kAccept) {
            for (std::size_t k = 0; k < kChunk; k += 8) {
                std::uint64_t word;
                std::memcpy(&word, p + k, 8);
                high |= word;
            }
            if (!(high & 0x8080808080808080ULL)) {
                p += kChunk;
                continue;
            }
        }
        for (std::size_t k = 0; k < kChunk; ++k)
            state = (kUtf8Rows.next[p[k]] >> state) & 63;
        p += kChunk;
        if (state == kError * kStateBits) return false;
    }
    for (; p < end; ++p)
        state = (kUtf8Rows.next[*p] >> state) & 63;
    return state == kAccept;
}

void AppendCp1252(std::string& out, char ch) {
    if (static_cast<std::uint8_t>(ch) < 0x80)
        out += ch;
    else
        AppendUtf8(out, Cp1252CodePoint(static_cast<std::uint8_t>(ch)));
}

} // namespace

char32_t Cp1252CodePoint(unsigned char c) noexcept {
    if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] != 0)
        return kCp1252High[c - 0x80];
    return c;
}

std::size_t Utf8SequenceLength(std::string_view bytes) noexcept {
    if (bytes.empty())
        return 0;
    return static_cast<std::uint8_t>(bytes[0]) < 0x80 ? 1 : SequenceLength(bytes, 0);
}

bool IsValidUtf8(std::string_view bytes) noexcept {
    // Past a few blocks, the vector check is several times quicker on text in other scripts.
    if (bytes.size() >= 128)
        if (const auto valid = IsUtf8ByBlocks(bytes))
            return *valid;
    return IsWholeUtf8(bytes);
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes)
        AppendCp1252(out, ch);
    return out;
}

std::string DecodeText(std::string_view bytes) {
    std::size_t valid = ValidUtf8Prefix(bytes);
    if (valid == bytes.size())
        return std::string(bytes);
    // Only the bytes that are not UTF-8 are read as Windows-1252: one stray byte in a file
    // must not change every other text in it.
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t i = 0;
    while (i < bytes.size()) {
        out.append(bytes.substr(i, valid - i));
        if (valid == bytes.size())
            break;
        AppendCp1252(out, bytes[valid]);
        i = valid + 1;
        valid = ValidUtf8Prefix(bytes, i);
    }
    return out;
}

std::string EscapeInvalidUtf8(std::string_view bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t valid = ValidUtf8Prefix(bytes, i);
        out.append(bytes.substr(i, valid - i));
        if (valid == bytes.size())
            break;
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto c = static_cast<std::uint8_t>(bytes[valid]);
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
        i = valid + 1;
    }
    return out;
}

std::size_t Utf8Length(std::string_view s) noexcept {
    std::size_t count = 0;
    for (const char ch : s) {
        if ((static_cast<std::uint8_t>(ch) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string_view Utf8Prefix(std::string_view s, std::size_t characters) noexcept {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

} // namespace platform::text
