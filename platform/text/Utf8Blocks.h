#pragma once
// Checking a long text for UTF-8 32 bytes at a time with the processor's vector instructions:
// every rule of the byte-at-a-time check (lengths, continuation bytes, overlong forms,
// surrogates, values beyond U+10FFFF) is tested for a whole block at once from the block and the
// three bytes before it.

#include <optional>
#include <string_view>

namespace platform::text {

// Whether all of `bytes` is UTF-8; nullopt when this processor lacks the instructions (AVX2).
std::optional<bool> IsUtf8ByBlocks(std::string_view bytes) noexcept;

} // namespace platform::text
