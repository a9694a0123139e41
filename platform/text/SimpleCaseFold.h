#pragma once
// Unicode's simple case folding: every character that has a case partner to the one all its
// partners fold to (mostly its lower case), one character to one character, in every script.
// Characters that fold only to several characters (ß to "ss") stay as they are. A character
// may fold to one of another UTF-8 length: KELVIN SIGN folds to 'k', U+023A to U+2C65.
//
// The table is generated from Unicode's CaseFolding.txt by scripts/make-case-fold-table.py.

#include <cstdint>

namespace platform::text {
namespace detail {

inline constexpr unsigned kCaseFoldBlockBits = 5;
inline constexpr char32_t kCaseFoldLimit = 0x1E940; // no character from here on folds
extern const std::uint8_t kCaseFoldBlocks[kCaseFoldLimit >> kCaseFoldBlockBits];
extern const std::int32_t kCaseFoldDifferences[];

} // namespace detail

// The character `cp` folds to; `cp` itself when it does not fold (any value, valid or not).
inline char32_t SimpleCaseFold(char32_t cp) noexcept {
    using namespace detail;
    if (cp >= kCaseFoldLimit)
        return cp;
    const unsigned block = kCaseFoldBlocks[cp >> kCaseFoldBlockBits];
    return cp + static_cast<char32_t>(
                    kCaseFoldDifferences[(block << kCaseFoldBlockBits) | (cp & ((1u << kCaseFoldBlockBits) - 1))]);
}

} // namespace platform::text
