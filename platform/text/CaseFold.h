#pragma once
// Comparison of UTF-8 text without regard to case, in every script: each character is folded
// by Unicode's simple case folding (SimpleCaseFold.h), one character to one, so "ДОРОГА"
// equals "дорога" and "ŻÓŁW" "żółw", while "STRASSE" does not equal "straße". Bytes that are
// not well-formed UTF-8 are read as CompareIgnoreCase reads them.

#include <string>
#include <string_view>

namespace platform::text {

// `s` with every character folded; a folded text may be longer or shorter than `s`.
std::string FoldCase(std::string_view s);
// Appends FoldCase(s) to `out`.
void AppendFolded(std::string& out, std::string_view s);

// `s` with ASCII letters raised, the rest kept (the old UpperCase).
std::string UpperAscii(std::string_view s);

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

// Negative, zero or positive, as a < b, a == b, a > b after folding (by code point).
int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept;

// Appends to `out` a key of `s` whose byte order (memcmp, then the shorter first) is the order
// CompareIgnoreCase gives, so that sorting many texts folds each once instead of at every
// comparison. An ASCII text's key is the text lowered.
void AppendSortKey(std::string& out, std::string_view s);

// For one text; a search over many holds a FoldedNeedle instead.
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) noexcept;

struct LessIgnoreCase {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return CompareIgnoreCase(a, b) < 0;
    }
};

} // namespace platform::text
