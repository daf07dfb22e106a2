// Salted password hashes: the system's PBKDF2-HMAC-SHA256 against the
// published vectors, the stored format read back and refused when it is
// anything else, Base64 both ways, and the constant-time comparison.

#include "platform/password_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rt::platform {
namespace {

// Lowercase hex, two digits per byte; digits has room for the two characters and snprintf's
// terminator.
std::string Hex(const Bytes& bytes) {
  std::string text;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    text += digits;
  }
  return text;
}

// The text's bytes without a terminator, so "" gives empty Bytes.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(PasswordHashTest, DerivationMatchesThePublishedVectors) {
  struct Case {
    const char* password;
    const char* salt;
    std::uint32_t iterations;
    std::size_t length;
    const char* hex;
  };
  const Case cases[] = {
      // RFC 7914, section 11.
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd5"
       "09112041d3a19783"},
      {"Password", "NaCl", 80000, 64,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078"
       "478f62b397f33c8d"},
      // The widely published SHA-256 counterpart of RFC 6070's third vector.
      {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
  };
  // Each case's length is in bytes, so 64 bytes compare against 128 hex digits and 32 bytes
  // against 64.
  for (const Case& c : cases)
    EXPECT_EQ(Hex(Pbkdf2HmacSha256(c.password, Of(c.salt), c.iterations, c.length)), c.hex) << c.password;
}

TEST(PasswordHashTest, Base64BothWaysAndOnlyCanonicalTextIsRead) {
  const struct {
    const char* bytes;
    const char* text;
  } pairs[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  // Each pair is checked both ways; the padding grows as the byte count falls short of a multiple
  // of three.
  for (const auto& p : pairs) {
    EXPECT_EQ(Base64Encode(Of(p.bytes)), p.text);
    EXPECT_EQ(Base64Decode(p.text), Of(p.bytes)) << p.text;
  }
  // 0xFB 0xFF gives '+' and '/', so the standard alphabet is used, not the URL-safe one.
  EXPECT_EQ(Base64Encode(Bytes{0xFB, 0xFF}), "+/8=");
  // Refused: padding of the wrong length, final characters with leftover bits set ("Zh==",
  // "Zm9="), excess padding, padding in the middle, a space, a newline and the URL-safe '-'.
  for (const char* bad : {"Zg=", "Zh==", "Zm9=", "Z===", "Zg==Zg==", "Zm 9", "Zm9v\n", "Zm-v"})
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(PasswordHashTest, AStoredHashVerifiesItsPasswordOnly) {
  const std::string stored = HashPassword("Corr3ct horse", kPasswordHashLeastIterations);
  // The stored text starts with the scheme and the iteration count, which shows that
  // kPasswordHashLeastIterations is 1000 here.
  ASSERT_EQ(stored.rfind("pbkdf2-sha256:1000:", 0), 0u) << stored;
  EXPECT_EQ(stored.find("Corr3ct"), std::string::npos);
  EXPECT_TRUE(VerifyPassword("Corr3ct horse", stored));
  // A change of case, a trailing space, empty text and a shortened password all fail.
  for (const char* wrong : {"corr3ct horse", "Corr3ct horse ", "", "Corr3ct hors"})
    EXPECT_FALSE(VerifyPassword(wrong, stored)) << wrong;
  // A fresh salt each time: the same password never stores the same text.
  EXPECT_NE(HashPassword("Corr3ct horse", kPasswordHashLeastIterations), stored);
}

TEST(PasswordHashTest, TheHashIsTheDerivationOfTheStoredSalt) {
  const Bytes salt = Of("0123456789abcdef");
  // Built by hand: the scheme, the iterations, the Base64 salt and the Base64 derivation of
  // kPasswordHashBytes bytes, joined by colons.
  const std::string stored = "pbkdf2-sha256:1000:" + Base64Encode(salt) + ":" +
                             Base64Encode(Pbkdf2HmacSha256("secret", salt, 1000, kPasswordHashBytes));
  EXPECT_TRUE(VerifyPassword("secret", stored));
  EXPECT_FALSE(VerifyPassword("Secret", stored));
}

TEST(PasswordHashTest, AnythingButTheFormatIsRefused) {
  const std::string good = HashPassword("pw", kPasswordHashLeastIterations);
  // tail is "salt:hash" after the 1000-iteration prefix, and the bad texts vary one part of it at
  // a time.
  const std::string tail = good.substr(std::string("pbkdf2-sha256:1000:").size());
  const std::string salt = tail.substr(0, tail.find(':'));
  const std::string hash = tail.substr(tail.find(':') + 1);
  // Iterations of 999 or 10000001, a sign, a space or none at all; a missing, empty or extra part;
  // a hash 3 bytes short (four Base64 characters dropped) or 3 bytes long ("AAAA" added); or a
  // hash starting with a non-Base64 character.
  const std::string bad[] = {
      "",
      "pw",
      "pbkdf2-sha1:1000:" + tail,
      "PBKDF2-SHA256:1000:" + tail,
      "pbkdf2-sha256:999:" + tail,
      "pbkdf2-sha256:10000001:" + tail,
      "pbkdf2-sha256:+1000:" + tail,
      "pbkdf2-sha256: 1000:" + tail,
      "pbkdf2-sha256::" + tail,
      "pbkdf2-sha256:1000:" + salt,
      "pbkdf2-sha256:1000:" + tail + ":",
      "pbkdf2-sha256:1000::" + hash,
      "pbkdf2-sha256:1000:" + salt + ":" + hash.substr(4),
      "pbkdf2-sha256:1000:" + salt + ":" + hash + "AAAA",
      "pbkdf2-sha256:1000:" + salt + ":*" + hash.substr(1),
  };
  EXPECT_TRUE(VerifyPassword("pw", good));
  EXPECT_TRUE(IsPasswordHash(good));
  // IsPasswordHash must agree with VerifyPassword on every refused text.
  for (const std::string& text : bad) {
    EXPECT_FALSE(VerifyPassword("pw", text)) << text;
    EXPECT_FALSE(IsPasswordHash(text)) << text;
  }
}

TEST(PasswordHashTest, ConstantTimeEqualComparesEveryByteAndTheLength) {
  EXPECT_TRUE(ConstantTimeEqual(Of("abc"), Of("abc")));
  EXPECT_TRUE(ConstantTimeEqual(Bytes{}, Bytes{}));
  EXPECT_FALSE(ConstantTimeEqual(Of("abc"), Of("abd")));
  EXPECT_FALSE(ConstantTimeEqual(Of("abc"), Of("xbc")));
  // A difference in length alone makes the two unequal.
  EXPECT_FALSE(ConstantTimeEqual(Of("abc"), Of("abcd")));
}

TEST(PasswordHashTest, RandomBytesDiffer) {
  EXPECT_EQ(RandomBytes(16).size(), 16u);
  // Two 16-byte draws match by chance only once in 2^128, so equal draws would point to a fixed
  // source.
  EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

}  // namespace
}  // namespace rt::platform
