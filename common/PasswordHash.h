#pragma once
// How every program of the system stores and checks a user's password in Users.xml.
//
// Stored form: "$p1$" + base64(12-byte random salt) + "$" + base64(first 21 bytes of
// PBKDF2-HMAC-SHA256, 200,000 iterations): 49 characters, within the 50 of `userpassword`.
// A stored value not in this form is an old plain password and is compared as it stands.

#include <string>
#include <string_view>

// A new stored value for `password`, with a fresh salt. Throws std::runtime_error when the
// random source or the hash fails.
std::string HashPassword(std::string_view password);

// Is `stored` a value that HashPassword made (and not an old plain password)?
bool IsPasswordHash(std::string_view stored);

// Does the typed password match the stored value? Compared in constant time.
bool VerifyPassword(std::string_view typed, std::string_view stored);
