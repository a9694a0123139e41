#include "text/Utf8Blocks.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace platform::text {

namespace {

// What a pair of bytes (the one before, the one after) can be wrong by. Each of three tables
// keyed by four bits of the pair marks the faults that four bits allow; a fault is there where
// all three agree. The fourth rule, that a lead of three or four bytes is followed by that many
// continuation bytes, is checked apart from the tables.
constexpr std::uint8_t kTooShort = 1 << 0;    // a lead or ASCII, then a lead or ASCII too soon
constexpr std::uint8_t kTooLong = 1 << 1;     // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;   // E0 then 80-9F
constexpr std::uint8_t kTooLarge = 1 << 3;    // F4 then 90-BF, F5-FF
constexpr std::uint8_t kSurrogate = 1 << 4;   // ED then A0-BF
constexpr std::uint8_t kOverlong2 = 1 << 5;   // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5-FF then 80-8F
constexpr std::uint8_t kOverlong4 = 1 << 6;   // F0 then 80-8F
constexpr std::uint8_t kTwoContinuations = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

// By the high four bits of the byte before.
alignas(16) constexpr std::uint8_t kFirstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
};
// By the low four bits of the byte before.
alignas(16) constexpr std::uint8_t kFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
// By the high four bits of the byte after.
alignas(16) constexpr std::uint8_t kSecondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort,
};

using Block = __m256i;

__attribute__((target("avx2"))) inline Block Table(const std::uint8_t (&table)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// The block's bytes each moved `N` places later, the last `N` of `previous` coming first.
template <int N>
__attribute__((target("avx2"))) inline Block Earlier(Block block, Block previous) {
    return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(previous, block, 0x21), 16 - N);
}

struct Checker {
    Block firstHigh, firstLow, secondHigh, lowNibble;
    Block error = _mm256_setzero_si256();
    Block previous = _mm256_setzero_si256();
    Block previousIncomplete = _mm256_setzero_si256();

    __attribute__((target("avx2"))) Checker()
        : firstHigh(Table(kFirstHigh)), firstLow(Table(kFirstLow)), secondHigh(Table(kSecondHigh)),
          lowNibble(_mm256_set1_epi8(0x0F)) {}

    __attribute__((target("avx2"))) Block HighNibble(Block bytes) const {
        return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowNibble);
    }

    __attribute__((target("avx2"))) void Add(Block block) {
        if (_mm256_movemask_epi8(block) == 0) {  // plain ASCII: only a sequence left open fails
            error = _mm256_or_si256(error, previousIncomplete);
            previous = block;
            previousIncomplete = _mm256_setzero_si256();
            return;
        }
        const Block before1 = Earlier<1>(block, previous);
        const Block faults = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, HighNibble(before1)),
                             _mm256_shuffle_epi8(firstLow, _mm256_and_si256(before1, lowNibble))),
            _mm256_shuffle_epi8(secondHigh, HighNibble(block)));
        // Bytes that must continue a lead two or three places before (E0 and up, F0 and up): the
        // tables mark them as two continuations in a row, which is right there and only there.
        const Block third = _mm256_subs_epu8(Earlier<2>(block, previous), _mm256_set1_epi8(0xE0 - 0x80));
        const Block fourth = _mm256_subs_epu8(Earlier<3>(block, previous), _mm256_set1_epi8(char(0xF0 - 0x80)));
        const Block due = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(due, faults));
        // A lead in the last three bytes that its block cannot complete.
        const Block open = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
        previousIncomplete = _mm256_subs_epu8(block, open);
        previous = block;
    }

    __attribute__((target("avx2"))) bool Valid() const {
        const Block all = _mm256_or_si256(error, previousIncomplete);
        return _mm256_testz_si256(all, all) != 0;
    }
};

__attribute__((target("avx2"))) bool CheckBlocks(std::string_view bytes) noexcept {
    Checker checker;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    for (; end - p >= 32; p += 32)
        checker.Add(_mm256_loadu_si256(reinterpret_cast<const Block*>(p)));
    if (p < end) {
        // The rest, filled up with ASCII, which ends nothing and opens nothing.
        alignas(32) char last[32] = {};
        std::memcpy(last, p, static_cast<std::size_t>(end - p));
        checker.Add(_mm256_load_si256(reinterpret_cast<const Block*>(last)));
    }
    return checker.Valid();
}

} // namespace

std::optional<bool> IsUtf8ByBlocks(std::string_view bytes) noexcept {
    static const bool supported = __builtin_cpu_supports("avx2");
    if (!supported)
        return std::nullopt;
    return CheckBlocks(bytes);
}

} // namespace platform::text
