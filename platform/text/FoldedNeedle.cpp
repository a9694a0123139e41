#include "text/FoldedNeedle.h"

#include "text/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::text {
namespace {

// The length of the run of ASCII bytes `s` starts with, eight bytes at a time.
std::size_t AsciiPrefix(std::string_view s) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

FoldedNeedle::FoldedNeedle(std::string_view needle)
    : folded_(FoldCase(needle)),
      ascii_(std::all_of(needle.begin(), needle.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    if (!ascii_)
        return;
    letterMask_.reserve(folded_.size());
    for (const char c : folded_)
        letterMask_ += c >= 'a' && c <= 'z' ? '\x20' : '\0';
}

bool FoldedNeedle::FoundIn(std::string_view haystack) const {
    const std::size_t size = folded_.size();
    if (size == 0)
        return true;
    if (ascii_) {
        // Catalogue tags are mostly plain ASCII: those are compared in place instead of
        // folding a copy. Only ASCII letters fold within ASCII, so a match in the leading
        // ASCII run that plain text follows is a match of the folded texts too; past it,
        // where a character may fold to ASCII letters (KELVIN SIGN to k, "ß" to "ss"), the
        // text is folded whole.
        const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
        const auto* n = reinterpret_cast<const unsigned char*>(folded_.data());
        const auto* mask = reinterpret_cast<const unsigned char*>(letterMask_.data());
        const unsigned char first = n[0];
        const unsigned char firstMask = mask[0];
        const std::size_t starts = haystack.size() >= size ? haystack.size() - size + 1 : 0;
        std::size_t i = 0;
        for (; i < starts; ++i) {
            const unsigned char c = h[i];
            if (c >= 0x80)
                break;
            if ((c | firstMask) != first)
                continue;
            std::size_t k = 1;
            while (k < size && (h[i + k] | mask[k]) == n[k])
                ++k;
            if (k == size) {
                // A mark after the match would join its last letter: then the text is
                // folded whole.
                if (i + size == haystack.size() || h[i + size] < 0x80)
                    return true;
                break;
            }
        }
        if (i == starts && AsciiPrefix(haystack.substr(i)) == haystack.size() - i)
            return false;
    }
    return FoldCase(haystack).find(folded_) != std::string::npos;
}

} // namespace platform::text
