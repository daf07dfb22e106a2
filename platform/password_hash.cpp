/*
 * Derives, stores and checks salted PBKDF2-HMAC-SHA256 password hashes. HashPassword draws a salt
 * from RandomBytes, derives the key with Pbkdf2HmacSha256, and joins the scheme, the iteration
 * count and both Base64 texts with ':'. VerifyPassword reads such a text with ParseStored, derives
 * again with the stored salt, count and hash length, and compares with ConstantTimeEqual. The
 * derivation and the random source come from the system: bcrypt.dll functions on Windows,
 * OpenSSL's libcrypto opened with dlopen elsewhere. Each function is looked up once and kept in a
 * function-local static. Base64 here uses the padded standard alphabet, and decoding accepts only
 * canonical text.
 */
#include "platform/password_hash.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#endif

namespace rt::platform {

namespace {

// First field of every stored hash; ParseStored refuses any text whose first field differs.
constexpr std::string_view kScheme = "pbkdf2-sha256";
// Digit values 0 to 63 in index order; Base64Digit maps characters back to the same indices.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: 'A' gives 0, 'a' gives 26, '0' gives 52. Anything else gives -1, including
// '=', which Base64Decode handles before calling here.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The fields of a stored hash, split at ':'; exactly four.
std::optional<std::vector<std::string_view>> Fields(std::string_view stored) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = stored.find(':', start);
    // npos as the length takes the rest of the text, so the last field needs no trailing colon. An
    // empty field still counts, so "a::b:c" gives the four fields a, empty, b and c.
    fields.push_back(stored.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Three or five fields are refused outright rather than read in part, so a stray colon anywhere
  // makes the text invalid.
  if (fields.size() != 4) return std::nullopt;
  return fields;
}

}  // namespace

#if defined(_WIN32)

namespace {

// A function of bcrypt.dll, which the library does not import (the DLL
// imports only the system DLLs it always needs): loaded on first use and
// kept for the life of the process.
template <typename Fn>
Fn BcryptProc(const char* name) {
  // A module already loaded in the process is used as it is, without loading it again.
  HMODULE module = GetModuleHandleW(L"bcrypt.dll");
  // From the system folder only: a bcrypt.dll beside the host program must
  // never be the one that hashes the master password.
  if (module == nullptr) module = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  FARPROC proc = module != nullptr ? GetProcAddress(module, name) : nullptr;
  if (proc == nullptr) throw std::runtime_error(std::string("Cannot find the system function ") + name);
  // Cast through void* to turn the generic FARPROC into the caller's exact signature.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

}  // namespace

Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, std::uint32_t iterations, std::size_t length) {
  using OpenFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
  using CloseFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
  using DeriveFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, PUCHAR, ULONG, ULONGLONG, PUCHAR, ULONG, ULONG);
  // Function-local statics are looked up once, with thread-safe initialisation, on the first
  // derivation. If a lookup throws, the static stays uninitialised and the next call tries again.
  static const OpenFn open = BcryptProc<OpenFn>("BCryptOpenAlgorithmProvider");
  static const CloseFn close = BcryptProc<CloseFn>("BCryptCloseAlgorithmProvider");
  static const DeriveFn derive = BcryptProc<DeriveFn>("BCryptDeriveKeyPBKDF2");
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // NTSTATUS values below zero are failures. The HMAC flag makes the handle usable as PBKDF2's
  // pseudo-random function.
  if (open(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) < 0)
    throw std::runtime_error("PBKDF2: the system's SHA-256 provider is not available");
  Bytes key(length);
  // CNG takes the buffers as writable pointers but only reads the inputs.
  Bytes input(password.begin(), password.end());
  // Copied for the same reason: salt arrives as const, while CNG wants a writable pointer.
  Bytes saltCopy(salt);
  // Empty buffers go as null with a length of zero. An empty password is therefore a null key of
  // length zero.
  const NTSTATUS status = derive(algorithm, input.empty() ? nullptr : input.data(), static_cast<ULONG>(input.size()),
                                 saltCopy.empty() ? nullptr : saltCopy.data(), static_cast<ULONG>(saltCopy.size()),
                                 iterations, key.empty() ? nullptr : key.data(), static_cast<ULONG>(key.size()), 0);
  // The provider is closed and the password copy wiped before the status is checked, so a refused
  // derivation leaves neither behind. SecureZeroMemory is a wipe the compiler does not drop as a
  // dead store.
  close(algorithm, 0);
  SecureZeroMemory(input.data(), input.size());
  if (status < 0) throw std::runtime_error("PBKDF2: the system refused the derivation");
  return key;
}

Bytes RandomBytes(std::size_t count) {
  using RandomFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);
  static const RandomFn random = BcryptProc<RandomFn>("BCryptGenRandom");
  Bytes bytes(count);
  // A count of zero skips the call and returns an empty vector. A null algorithm handle with the
  // preferred-RNG flag draws from the system's default generator.
  if (count > 0 && random(nullptr, bytes.data(), static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
    throw std::runtime_error("The system's random source failed");
  return bytes;
}

#else

namespace {

// OpenSSL's crypto library is opened on first use, not linked: loading it
// with the export library would cost the library's load about 3 million
// instructions, for a check that only a master login makes. It stays loaded
// for the rest of the process.
struct Crypto {
  // All three are filled in together by LoadedCrypto. Their types come from OpenSSL's own
  // declarations, so a call with the wrong signature does not compile.
  decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&RAND_bytes) randomBytes = nullptr;
};

#define RT_STRINGIFY_(x) #x
#define RT_STRINGIFY(x) RT_STRINGIFY_(x)
// The soname carries the major version of the OpenSSL headers compiled against. The two-step
// stringify expands the macro before quoting it.
constexpr char kCryptoLibrary[] = "libcrypto.so." RT_STRINGIFY(OPENSSL_VERSION_MAJOR);
#undef RT_STRINGIFY
#undef RT_STRINGIFY_

template <class Function>
Function Symbol(void* library, const char* name) {
  // dlsym gives null for a symbol the library lacks; the error names the symbol, and the library
  // handle stays open.
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("The system's crypto library lacks ") + name);
  return reinterpret_cast<Function>(symbol);
}

const Crypto& LoadedCrypto() {
  // A failure leaves nothing behind, and the next use tries again.
  static const Crypto crypto = [] {
    // RTLD_NOW resolves every symbol at load, so a broken library fails here instead of during a
    // call. RTLD_LOCAL keeps its symbols from being used to resolve libraries loaded later.
    void* library = dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(std::string("Cannot load ") + kCryptoLibrary);
    Crypto loaded;
    loaded.pbkdf2 = Symbol<decltype(&PKCS5_PBKDF2_HMAC)>(library, "PKCS5_PBKDF2_HMAC");
    loaded.sha256 = Symbol<decltype(&EVP_sha256)>(library, "EVP_sha256");
    loaded.randomBytes = Symbol<decltype(&RAND_bytes)>(library, "RAND_bytes");
    return loaded;
  }();
  return crypto;
}

}  // namespace

Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, std::uint32_t iterations, std::size_t length) {
  // OpenSSL takes every count as int, so values above 0x7FFFFFFF are refused before the casts
  // below. Zero iterations are refused as well.
  if (iterations == 0 || iterations > 0x7FFFFFFFu || length > 0x7FFFFFFFu)
    throw std::runtime_error("PBKDF2: iterations or length out of range");
  const Crypto& crypto = LoadedCrypto();
  Bytes key(length);
  // PKCS5_PBKDF2_HMAC returns 1 on success; sha256() supplies the digest that the HMAC uses.
  if (crypto.pbkdf2(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                    static_cast<int>(iterations), crypto.sha256(), static_cast<int>(length), key.data()) != 1)
    throw std::runtime_error("PBKDF2: the system refused the derivation");
  return key;
}

Bytes RandomBytes(std::size_t count) {
  Bytes bytes(count);
  // A zero count returns an empty vector without loading libcrypto at all.
  if (count > 0 && LoadedCrypto().randomBytes(bytes.data(), static_cast<int>(count)) != 1)
    throw std::runtime_error("The system's random source failed");
  return bytes;
}

#endif

bool ConstantTimeEqual(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  // Every byte pair is XORed and ORed into difference, whatever differs first. Being volatile,
  // difference is read and written on each pass, so the loop cannot stop early. Only the length
  // check above returns early.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
  return difference == 0;
}

std::string Base64Encode(const Bytes& bytes) {
  std::string text;
  // Four characters per started group of three bytes: 5 bytes give (5+2)/3*4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes big-endian into 24 bits, with missing bytes as zero. A lone final
    // byte 0xFF gives n = 0xFF0000.
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0u) |
                            (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0u);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    // '=' stands for each absent byte: one leftover byte ends in "==", two leftover bytes end in
    // "=". For 0xFF, n >> 18 is 63 ('/') and (n >> 12) & 63 is 48 ('w'), giving "/w==".
    text += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  // Only padded text is taken, so any length that is not a multiple of four fails. The empty text
  // decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int d[4];
    int pads = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      // '=' counts as padding only in the third or fourth place of the final group. Anywhere else
      // it falls through to Base64Digit and fails.
      if (c == '=' && last && k >= 2) {
        ++pads;
        d[k] = 0;
        continue;
      }
      // A digit after a '=' is refused, so "AB=C" fails while "AB==" passes.
      if (pads > 0) return std::nullopt;
      d[k] = Base64Digit(c);
      if (d[k] < 0) return std::nullopt;
    }
    const std::uint32_t n = (static_cast<std::uint32_t>(d[0]) << 18) | (static_cast<std::uint32_t>(d[1]) << 12) |
                            (static_cast<std::uint32_t>(d[2]) << 6) | static_cast<std::uint32_t>(d[3]);
    // Bits beyond the last byte must be zero, so one value has one text.
    if ((pads == 1 && (n & 0xFF) != 0) || (pads == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
    // The first byte always exists; two pads leave one byte and one pad leaves two. "/w==" gives n
    // = 0xFF0000 and the single byte 0xFF.
    bytes.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pads < 2) bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pads < 1) bytes.push_back(static_cast<std::uint8_t>(n));
  }
  return bytes;
}

std::string HashPassword(std::string_view password, std::uint32_t iterations) {
  // Each call draws a new salt, so hashing one password twice gives two different texts.
  const Bytes salt = RandomBytes(kPasswordSaltBytes);
  const Bytes hash = Pbkdf2HmacSha256(password, salt, iterations, kPasswordHashBytes);
  // With the defaults the text is "pbkdf2-sha256:600000:", then 24 Base64 characters of salt (16
  // bytes), a colon, and 44 of hash (32 bytes).
  return std::string(kScheme) + ":" + std::to_string(iterations) + ":" + Base64Encode(salt) + ":" + Base64Encode(hash);
}

namespace {

// A stored text after parsing; only ParseStored fills it.
struct StoredHash {
  std::uint32_t iterations = 0;
  Bytes salt;
  Bytes hash;
};

std::optional<StoredHash> ParseStored(std::string_view stored) {
  const std::optional<std::vector<std::string_view>> fields = Fields(stored);
  if (!fields || (*fields)[0] != kScheme) return std::nullopt;
  const std::string_view count = (*fields)[1];
  StoredHash parsed;
  // from_chars takes no sign or whitespace and fails on a value too large for uint32_t. end must
  // reach the field's end, so "600000x" is refused, and an empty field is refused as well.
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), parsed.iterations);
  if (error != std::errc() || end != count.data() + count.size() || count.empty()) return std::nullopt;
  // Counts outside the limits are refused before any costly derivation can start.
  if (parsed.iterations < kPasswordHashLeastIterations || parsed.iterations > kPasswordHashMostIterations)
    return std::nullopt;
  std::optional<Bytes> salt = Base64Decode((*fields)[2]);
  std::optional<Bytes> hash = Base64Decode((*fields)[3]);
  // The salt may be any nonempty length. The hash must be exactly kPasswordHashBytes long, and
  // VerifyPassword derives that many bytes.
  if (!salt || !hash || salt->empty() || hash->size() != kPasswordHashBytes) return std::nullopt;
  parsed.salt = std::move(*salt);
  parsed.hash = std::move(*hash);
  return parsed;
}

}  // namespace

// Parses only and never derives, so the check costs no PBKDF2 work.
bool IsPasswordHash(std::string_view stored) { return ParseStored(stored).has_value(); }

bool VerifyPassword(std::string_view password, std::string_view stored) {
  const std::optional<StoredHash> parsed = ParseStored(stored);
  if (!parsed) return false;
  // A malformed stored text returns false before any derivation. A derivation the system refuses
  // throws instead of returning false.
  return ConstantTimeEqual(Pbkdf2HmacSha256(password, parsed->salt, parsed->iterations, parsed->hash.size()),
                           parsed->hash);
}

}  // namespace rt::platform
