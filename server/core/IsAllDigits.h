#pragma once

#include <string_view>

// True when `text` is not empty and holds only the digits 0 to 9.
bool IsAllDigits(std::string_view text) noexcept;
