#include "text/FoldedTexts.h"

#include "text/CaseFold.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::text {
namespace {

// Does `needle` stand in `text` at `at`, given that its first and last bytes do?
bool InnerBytesMatch(const char* text, std::string_view needle) noexcept {
    for (std::size_t k = 1; k + 1 < needle.size(); ++k)
        if (text[k] != needle[k])
            return false;
    return true;
}

// The rest of the search, a place at a time.
std::size_t FindTail(std::string_view text, std::string_view needle, std::size_t from) noexcept {
    if (from >= text.size())
        return std::string_view::npos;
    const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos : static_cast<const char*>(hit) - text.data();
}

// The search below tries many places at once on the needle's first and last bytes, and
// compares the rest only where both agree: a column of similar titles ("song 1", "song 2",
// ...) defeats the skip tables of a general search, not this.
#if defined(__x86_64__)
std::size_t FindFromSse2(std::string_view text, std::string_view needle, std::size_t from) noexcept {
    const std::size_t last = needle.size() - 1;
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i final = _mm_set1_epi8(needle.back());
    for (; from + last + 16 <= text.size(); from += 16) {
        const auto starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const auto ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from + last));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, final))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (InnerBytesMatch(text.data() + at, needle))
                return at;
        }
    }
    return FindTail(text, needle, from);
}

__attribute__((target("avx2"))) std::size_t FindFromAvx2(std::string_view text, std::string_view needle,
                                                         std::size_t from) noexcept {
    const std::size_t last = needle.size() - 1;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i final = _mm256_set1_epi8(needle.back());
    for (; from + last + 32 <= text.size(); from += 32) {
        const auto starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from));
        const auto ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from + last));
        auto candidates = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, final))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (InnerBytesMatch(text.data() + at, needle))
                return at;
        }
    }
    return FindFromSse2(text, needle, from);
}
#endif

// Where `needle` (two bytes or more) first occurs in `text` at or after `from`, or npos.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from) noexcept {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? FindFromAvx2(text, needle, from) : FindFromSse2(text, needle, from);
#else
    return FindTail(text, needle, from);
#endif
}

} // namespace

void FoldedTexts::Reserve(std::size_t texts, std::size_t bytes) {
    starts_.reserve(texts + 1);
    folded_.reserve(bytes);
}

void FoldedTexts::Add(std::string_view text) {
    AppendFolded(folded_, text);
    starts_.push_back(folded_.size());
}

void FoldedTexts::Append(const FoldedTexts& later) {
    const std::size_t base = folded_.size();
    folded_ += later.folded_;
    starts_.reserve(starts_.size() + later.Count());
    for (std::size_t i = 1; i < later.starts_.size(); ++i)
        starts_.push_back(base + later.starts_[i]);
}

void FoldedTexts::MarkHolding(const FoldedNeedle& needle, std::vector<char>& marks) const {
    const std::string& wanted = needle.Folded();
    if (wanted.empty()) {
        std::fill(marks.begin(), marks.end(), char(1));
        return;
    }
    const std::string_view all(folded_);
    std::size_t from = 0;
    std::size_t text = 0; // the text `from` lies in
    for (;;) {
        const std::size_t at = wanted.size() == 1 ? all.find(wanted.front(), from) : FindFrom(all, wanted, from);
        if (at == std::string_view::npos)
            return;
        // The text the match begins in: the last start at or before it.
        text = std::upper_bound(starts_.begin() + text + 1, starts_.end(), at) - starts_.begin() - 1;
        const std::size_t end = starts_[text + 1];
        if (at + wanted.size() <= end) {
            marks[text] = 1;
            from = end; // one match is enough for a text
        } else {
            from = at + 1; // the match runs into the next text: not a match of either
        }
    }
}

} // namespace platform::text
