#include "PasswordHash.h"

#include <nettle/pbkdf2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "$p1$";
constexpr std::size_t kSaltBytes = 12;      // 16 base64 characters
constexpr std::size_t kKeyBytes = 21;       // 28 base64 characters
constexpr int kIterations = 200000;
constexpr std::size_t kSaltChars = 16;
constexpr std::size_t kKeyChars = 28;

std::string Base64(const unsigned char* bytes, std::size_t length) {
    std::string text(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                        static_cast<int>(length));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

// Only unpadded groups of four: both parts of the stored form are whole groups.
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text, std::size_t bytes) {
    if (text.size() % 4 != 0 || text.find('=') != std::string_view::npos)
        return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes)
        return std::nullopt;
    return out;
}

// Nettle's PBKDF2 keeps the key's two padded HMAC states and restarts from them each round;
// OpenSSL's copies a digest context through the heap every round and takes 2.5 times as long
// for the same bytes, time a guesser's checks would take from the pages.
std::array<unsigned char, kKeyBytes> DeriveKey(std::string_view password,
                                               const unsigned char* salt) {
    std::array<unsigned char, kKeyBytes> key{};
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()), kIterations,
                       kSaltBytes, salt, key.size(), key.data());
    return key;
}

struct ParsedHash {
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

std::optional<ParsedHash> Parse(std::string_view stored) {
    if (stored.size() != kPrefix.size() + kSaltChars + 1 + kKeyChars ||
        stored.substr(0, kPrefix.size()) != kPrefix || stored[kPrefix.size() + kSaltChars] != '$')
        return std::nullopt;
    auto salt = FromBase64(stored.substr(kPrefix.size(), kSaltChars), kSaltBytes);
    auto key = FromBase64(stored.substr(kPrefix.size() + kSaltChars + 1), kKeyBytes);
    if (!salt || !key)
        return std::nullopt;
    return ParsedHash{std::move(*salt), std::move(*key)};
}

// Plain values of any length compare in constant time through their digests.
std::array<unsigned char, SHA256_DIGEST_LENGTH> Digest(std::string_view text) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

} // namespace

std::string HashPassword(std::string_view password) {
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    const auto key = DeriveKey(password, salt.data());
    return std::string(kPrefix) + Base64(salt.data(), salt.size()) + "$" + Base64(key.data(), key.size());
}

bool IsPasswordHash(std::string_view stored) {
    return Parse(stored).has_value();
}

bool VerifyPassword(std::string_view typed, std::string_view stored) {
    if (const auto hash = Parse(stored)) {
        const auto key = DeriveKey(typed, hash->salt.data());
        return CRYPTO_memcmp(key.data(), hash->key.data(), key.size()) == 0;
    }
    const auto a = Digest(typed);
    const auto b = Digest(stored);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
