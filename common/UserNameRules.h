#pragma once
// What a user name may hold. It becomes the name of the user's folder under Users/, so the
// characters that a file name cannot hold are kept out of it, whether typed or pasted.

#include <optional>
#include <string>
#include <string_view>

// One of " * / : < > ? \ | : discarded from the user-name boxes as the key is typed.
bool IsFilteredNameChar(char32_t c) noexcept;

// `text` without the filtered characters and without control characters (what a paste into a
// user-name box leaves).
std::string StripFilteredNameChars(std::string_view text);

// Why `name` cannot be a user name: empty, "." or "..", or holding a filtered or control
// character. Nothing when it can.
std::optional<std::string> UserNameProblem(std::string_view name);
