#pragma once
// Salted password hashes: PBKDF2 with HMAC-SHA256, the one format an
// installation stores and Linux and Windows read alike. A stored hash reads
// "pbkdf2-sha256:<iterations>:<salt in Base64>:<hash in Base64>". The
// derivation is the system's own (OpenSSL on Linux, CNG on Windows); the
// password itself is never kept, logged or put into a failure text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::platform {

using Bytes = std::vector<std::uint8_t>;

// The iteration count new hashes get.
inline constexpr std::uint32_t kPasswordHashIterations = 600000;
// A stored hash is taken with no fewer and no more iterations than these.
inline constexpr std::uint32_t kPasswordHashLeastIterations = 1000;
inline constexpr std::uint32_t kPasswordHashMostIterations = 10000000;
inline constexpr std::size_t kPasswordSaltBytes = 16;
inline constexpr std::size_t kPasswordHashBytes = 32;

// PBKDF2-HMAC-SHA256 of the password's bytes; throws std::runtime_error
// (naming neither password nor salt) when the system refuses.
Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, std::uint32_t iterations, std::size_t length);

// Bytes from the system's cryptographic random source.
Bytes RandomBytes(std::size_t count);

// Whether the two are equal, in a time that depends on their lengths only.
bool ConstantTimeEqual(const Bytes& a, const Bytes& b);

std::string Base64Encode(const Bytes& bytes);
// None for a text that is not canonical Base64 with padding.
std::optional<Bytes> Base64Decode(std::string_view text);

// A new stored hash of the password (UTF-8) with a fresh random salt.
std::string HashPassword(std::string_view password, std::uint32_t iterations = kPasswordHashIterations);

// Whether the text is a stored hash of the format above, within the
// iteration limits, with a hash of kPasswordHashBytes.
bool IsPasswordHash(std::string_view stored);

// Whether the password matches the stored hash; false for a stored text that
// is not one (another format, iterations out of range, bad Base64, a hash
// of another length).
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace rt::platform
