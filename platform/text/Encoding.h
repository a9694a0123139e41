#pragma once
// UTF-8 in memory and in every file we write; bytes that are not valid UTF-8 are read as
// Windows-1252, the code page the data files were first written in.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

bool IsValidUtf8(std::string_view bytes) noexcept;

std::string Cp1252ToUtf8(std::string_view bytes);

// The bytes of a text file as UTF-8: unchanged when valid UTF-8, else decoded as Windows-1252.
std::string DecodeText(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of characters (code points) in valid UTF-8 text.
std::size_t Utf8Length(std::string_view s) noexcept;

// The first `characters` characters of `s` (all of it when shorter); never splits a character.
std::string_view Utf8Prefix(std::string_view s, std::size_t characters) noexcept;

} // namespace platform::text
