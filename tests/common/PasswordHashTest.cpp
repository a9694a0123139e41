/*
 * Tests HashPassword, VerifyPassword and IsPasswordHash. A new hash is a 49-character text that
 * starts with "$p1$" and has a '$' at index 20, and it verifies only the exact password. Two fixed
 * hashes made elsewhere must verify, so the format and its rounds stay compatible. Stored values
 * that are not in hash form are compared with the typed text as they stand. Hashes that are
 * damaged are not taken as hashes.
 */
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace {

// Made outside this code (PBKDF2-HMAC-SHA256, 200,000 rounds, salt bytes 0..11).
constexpr const char* kSecretWithKnownSalt = "$p1$AAECAwQFBgcICQoL$bWNfbqCnysbPaVC4kXWiKEg21jLj";
constexpr const char* kUtf8WithKnownSalt = "$p1$AAECAwQFBgcICQoL$SDqiaY1e9KomrHSGa5PgqQm9z76b";

TEST(PasswordHashTest, NewHashHasTheStoredFormAndVerifies) {
    const auto stored = HashPassword("secret");
    EXPECT_EQ(stored.size(), 49u);
    EXPECT_EQ(stored.substr(0, 4), "$p1$");
    EXPECT_EQ(stored[20], '$');
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword("secret", stored));
    EXPECT_FALSE(VerifyPassword("Secret", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
    // Typing the stored hash text itself must not match it.
    EXPECT_FALSE(VerifyPassword(stored, stored)); // the stored text is not the password
}

TEST(PasswordHashTest, EachHashGetsItsOwnSalt) {
    // Two hashes of the same password differ, so a salt is drawn for each call.
    EXPECT_NE(HashPassword("secret"), HashPassword("secret"));
}

TEST(PasswordHashTest, VerifiesHashesMadeElsewhere) {
    EXPECT_TRUE(VerifyPassword("secret", kSecretWithKnownSalt));
    EXPECT_FALSE(VerifyPassword("secret ", kSecretWithKnownSalt));
    // The password is passed as raw UTF-8 bytes, so a match needs them hashed exactly as given.
    EXPECT_TRUE(VerifyPassword("p\xC3\xA4ssw\xC3\xB6rd", kUtf8WithKnownSalt));
}

TEST(PasswordHashTest, OldPlainValuesAreComparedExactly) {
    const struct {
        const char* typed;
        const char* stored;
        bool matches;
    } cases[] = {
        {"letmein", "letmein", true},
        {"LetMeIn", "letmein", false},
        {"letmein", "letmein ", false},
        {"", "", true},
        {"x", "", false},
        // Looks like a hash but is not one: an old plain password that happens to start so.
        {"$p1$short", "$p1$short", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerifyPassword(c.typed, c.stored), c.matches) << c.typed << " / " << c.stored;
        // None of these stored values, not even "$p1$short", counts as a hash.
        EXPECT_FALSE(IsPasswordHash(c.stored)) << c.stored;
    }
}

TEST(PasswordHashTest, DamagedHashesAreNotHashes) {
    std::string wrongSeparator = kSecretWithKnownSalt;
    wrongSeparator[20] = '#';
    std::string badBase64 = kSecretWithKnownSalt;
    // Index 30 falls in the part after the second '$'; '!' is not a base64 character.
    badBase64[30] = '!';
    // The third value is the known hash with its last character cut off, one short of 49.
    for (const auto& stored : {wrongSeparator, badBase64, std::string(kSecretWithKnownSalt).substr(0, 48)})
        EXPECT_FALSE(IsPasswordHash(stored)) << stored;
}

} // namespace
