#pragma once
// Comparison of UTF-8 text without regard to case, as people read it: both sides are brought
// to one spelling (Unicode NFC, so "é" typed as one character equals "e" + U+0301) and fully
// case-folded (Unicode's full case folding, so "STRASSE" equals "Straße", "ДОРОГА" "дорога").
// Accents are kept ("cafe" is not "café"), and no language's rules apply: "İ" folds to "i" +
// U+0307, which plain "i" does not equal, and the dotless "ı" folds to itself. Bytes that are
// not well-formed UTF-8 are kept as they are, each matching only itself.

#include <string>
#include <string_view>

namespace platform::text {

// `s` in NFC, fully case-folded; a folded text may be longer or shorter than `s`.
std::string FoldCase(std::string_view s);
// Appends FoldCase(s) to `out`.
void AppendFolded(std::string& out, std::string_view s);

// `s` with ASCII letters raised, the rest kept (the old UpperCase).
std::string UpperAscii(std::string_view s);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Negative, zero or positive, as a < b, a == b, a > b after folding (by code point): an order
// for telling texts apart; what people read sorted comes from Collation.h.
int CompareIgnoreCase(std::string_view a, std::string_view b);

// For one text; a search over many holds a FoldedNeedle instead.
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);

struct LessIgnoreCase {
    bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoreCase(a, b) < 0; }
};

} // namespace platform::text
