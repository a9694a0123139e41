#pragma once
// Unguessable identifiers for sessions and form tokens, from OpenSSL's generator.

#include <string>

namespace platform::web {

// 128 random bits as 32 lower-case hex digits. Throws std::runtime_error with OpenSSL's text
// when the generator fails (it never falls back to a weaker source).
std::string NewRandomToken();

// Comparison whose time does not depend on where two tokens first differ.
bool TokensEqual(const std::string& a, const std::string& b) noexcept;

} // namespace platform::web
