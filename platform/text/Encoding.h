#pragma once
// UTF-8 in memory and in every file we write; bytes that are not valid UTF-8 are read as
// Windows-1252, the code page the data files were first written in.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

bool IsValidUtf8(std::string_view bytes) noexcept;

std::string Cp1252ToUtf8(std::string_view bytes);

// The character a Windows-1252 byte stands for.
char32_t Cp1252CodePoint(unsigned char byte) noexcept;

// The length of the valid UTF-8 sequence that `bytes` starts with (1 for ASCII), 0 when the
// first bytes are not valid UTF-8 or `bytes` is empty.
std::size_t Utf8SequenceLength(std::string_view bytes) noexcept;

// The bytes of a text file as UTF-8: valid UTF-8 sequences stay as they are, and each byte that
// is not part of one is decoded as Windows-1252 on its own.
std::string DecodeText(std::string_view bytes);

// `bytes` for showing: valid UTF-8 as it is, every other byte as "\xHH".
std::string EscapeInvalidUtf8(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of characters (code points) in valid UTF-8 text.
std::size_t Utf8Length(std::string_view s) noexcept;

// The first `characters` characters of `s` (all of it when shorter); never splits a character.
std::string_view Utf8Prefix(std::string_view s, std::size_t characters) noexcept;

} // namespace platform::text
