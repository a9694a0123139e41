#include "text/CaseFold.h"

#include "text/FoldedNeedle.h"
#include "text/IcuStatus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>

namespace platform::text {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kOnes * 0x80;

// The length of the run of ASCII bytes `s` starts with, eight bytes at a time.
std::size_t AsciiPrefix(std::string_view s) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & kHighBits) != 0)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

bool IsAscii(std::string_view s) noexcept { return AsciiPrefix(s) == s.size(); }

char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Eight ASCII bytes with their capitals lowered: a byte's top bit is set by the first sum when
// it is 'A' or above and by the second when it is above 'Z'; no sum carries into the next byte.
constexpr std::uint64_t LowerAsciiWord(std::uint64_t word) noexcept {
    const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

// Appends ASCII `s` lowered, which is its NFC and its full case folding.
void AppendLowered(std::string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size());
    char* o = out.data() + at;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        word = LowerAsciiWord(word);
        std::memcpy(o + i, &word, 8);
    }
    for (; i < s.size(); ++i)
        o[i] = LowerAscii(s[i]);
}

const icu::Normalizer2& Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status); // ICU owns it
    ThrowIfFailed(status, "NFC normalizer");
    return *nfc;
}

bool IsNfc(const icu::Normalizer2& nfc, std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const bool normal = nfc.isNormalizedUTF8(icu::StringPiece(s.data(), std::int32_t(s.size())), status);
    ThrowIfFailed(status, "NFC check");
    return normal;
}

void AppendNfc(const icu::Normalizer2& nfc, std::string& out, std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&out);
    nfc.normalizeUTF8(0, icu::StringPiece(s.data(), std::int32_t(s.size())), sink, nullptr, status);
    ThrowIfFailed(status, "NFC normalization");
}

// Appends `s` brought to NFC, folded, and brought to NFC again: folding may leave a text that
// is not NFC ("ǰ" folds to "j" + U+030C).
void AppendFoldedUnicode(std::string& out, std::string_view s) {
    const icu::Normalizer2& nfc = Nfc();
    std::string normal;
    if (!IsNfc(nfc, s)) {
        AppendNfc(nfc, normal, s);
        s = normal;
    }
    const std::size_t at = out.size();
    UErrorCode status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&out);
    icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, icu::StringPiece(s.data(), std::int32_t(s.size())), sink, nullptr,
                           status);
    ThrowIfFailed(status, "case folding");
    const std::string_view folded(std::string_view(out).substr(at));
    if (folded == s || IsNfc(nfc, folded)) // unchanged by folding (no case, or lower already): NFC still
        return;
    const std::string copy(folded);
    out.resize(at);
    AppendNfc(nfc, out, copy);
}

// Is `prefix` (folded) where folded `s` begins? Both are ASCII up to the prefix's length.
bool AsciiStartsWith(std::string_view s, std::string_view prefix) noexcept {
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(s[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

} // namespace

void AppendFolded(std::string& out, std::string_view s) {
    // Catalogue texts are mostly plain ASCII, and long runs of it are folded by lowering them
    // eight bytes at a time. The last plain character goes to ICU with what follows it: a
    // combining mark after it joins it in NFC.
    const std::size_t plain = AsciiPrefix(s);
    if (plain == s.size()) {
        AppendLowered(out, s);
        return;
    }
    const std::size_t lowered = plain == 0 ? 0 : plain - 1;
    AppendLowered(out, s.substr(0, lowered));
    AppendFoldedUnicode(out, s.substr(lowered));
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

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) {
            const auto la = static_cast<unsigned char>(LowerAscii(a[i]));
            const auto lb = static_cast<unsigned char>(LowerAscii(b[i]));
            if (la != lb)
                return la < lb ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }
    // UTF-8 bytes order as their code points do.
    const int c = FoldCase(a).compare(FoldCase(b));
    return (c > 0) - (c < 0);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && AsciiStartsWith(a, b);
    return FoldCase(a) == FoldCase(b);
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
    return FoldedNeedle(needle).FoundIn(haystack);
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    // Most callers look for a plain prefix in plain text: then no character past the prefix's
    // length can change the answer unless it joins the last one (a combining mark).
    const std::size_t plain = AsciiPrefix(s);
    if (IsAscii(prefix) && plain >= prefix.size() && (plain > prefix.size() || plain == s.size()))
        return AsciiStartsWith(s, prefix);
    const std::string folded = FoldCase(s);
    const std::string foldedPrefix = FoldCase(prefix);
    return folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

} // namespace platform::text
