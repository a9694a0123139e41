#pragma once
// Texts in the order people read them sorted: Unicode's root collation (the alphabet's order,
// the same for every language), compared by letters and then accents, with case deciding only
// between texts that are otherwise equal ("apple" < "Apple" < "Äpfel" < "Banana" < "éclair").
// A text and its other spelling (NFC "é" and NFD "e" + U+0301) sort as one. Bytes that are not
// well-formed UTF-8 sort as U+FFFD.

#include <string>
#include <string_view>

namespace platform::text {

// Negative, zero or positive, as `a` sorts before, with or after `b`.
int CompareForSort(std::string_view a, std::string_view b);

struct LessForSort {
    bool operator()(std::string_view a, std::string_view b) const { return CompareForSort(a, b) < 0; }
};

// Appends to `out` a key of `s` whose byte order (memcmp, then the shorter first) is the order
// CompareForSort gives, so that sorting many texts reads each once instead of at every
// comparison. A key holds no zero byte.
void AppendSortKey(std::string& out, std::string_view s);

} // namespace platform::text
