// TString: Base64 (the MIME alphabet of RFC 2045) and the 7-bit alphabet of
// text messages. No Debian library decodes with the rules callers rely on
// (padding counted apart, "=" read as "A", foreign characters skipped), so
// both directions are written here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "framework/util/mime_error.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

constexpr std::array<char16_t, 64> kBase64Alphabet = {
    u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O', u'P',
    u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'a', u'b', u'c', u'd', u'e', u'f',
    u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', u'q', u'r', u's', u't', u'u', u'v',
    u'w', u'x', u'y', u'z', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'+', u'/'};

// The six bits a character stands for; -1 outside the alphabet.
int Base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

// The GSM 03.38 default alphabet in code order; code 27 is the escape to the
// extension table.
constexpr std::array<char16_t, 128> kGsmDefaultAlphabet = {
    u'@',      u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',  // 0-7
    u'\u00F2', u'\u00C7', u'\n',     u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',  // 8-15
    u'\u0394', u'_',      u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',  // 16-23
    u'\u03A3', u'\u0398', u'\u039E', u'\u001B', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',  // 24-31
    u' ',      u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',      // 32-39
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',       // 40-47
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',       // 48-55
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',       // 56-63
    u'\u00A1', u'A',      u'B',      u'C',      u'D',      u'E',      u'F',      u'G',       // 64-71
    u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',       // 72-79
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',       // 80-87
    u'X',      u'Y',      u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',  // 88-95
    u'\u00BF', u'a',      u'b',      u'c',      u'd',      u'e',      u'f',      u'g',       // 96-103
    u'h',      u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',       // 104-111
    u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',       // 112-119
    u'x',      u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',  // 120-127
};

}  // namespace

String TString::MIMEEncode(const void* data, int size) {
  if (size <= 0) return {};
  // What the host platform reports for a buffer that is not there.
  if (data == nullptr) throw EMimeError(u"Invalid pointer operation");
  try {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t count = static_cast<std::size_t>(size);
    String out;
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
      // Missing bytes of the last group count as zeros; their characters become "=".
      const std::size_t present = std::min<std::size_t>(3, count - i);
      const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                  (present > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0u) |
                                  (present > 2 ? std::uint32_t{bytes[i + 2]} : 0u);
      out += kBase64Alphabet[(group >> 18) & 63];
      out += kBase64Alphabet[(group >> 12) & 63];
      out += present > 1 ? kBase64Alphabet[(group >> 6) & 63] : u'=';
      out += present > 2 ? kBase64Alphabet[group & 63] : u'=';
    }
    return out;
  } catch (const std::exception& e) {
    throw EMimeError(FromUtf8(e.what()));
  }
}

std::vector<std::uint8_t> TString::MIMEDeCode(StringView code, int& discard) {
  discard = 0;
  const std::size_t n = code.size();
  if (n > 0 && code[n - 1] == u'=') {
    discard = n > 1 && code[n - 2] == u'=' ? 2 : 1;
  } else if (n > 1 && code[n - 2] == u'=') {
    throw EMimeError(u"Invalid Mime Code");
  }
  std::vector<int> values;
  values.reserve(n);
  for (const char16_t c : code) {
    const int value = c == u'=' ? 0 : Base64Value(c);  // padding reads as "A"
    if (value >= 0) values.push_back(value);
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values.size() / 4 * 3);
  // Only whole groups of four make bytes; characters left over make none.
  for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
    const std::uint32_t group =
        (static_cast<std::uint32_t>(values[i]) << 18) | (static_cast<std::uint32_t>(values[i + 1]) << 12) |
        (static_cast<std::uint32_t>(values[i + 2]) << 6) | static_cast<std::uint32_t>(values[i + 3]);
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}

std::string TString::ConvertTo7Bit(StringView text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    const auto at = std::find(kGsmDefaultAlphabet.begin(), kGsmDefaultAlphabet.end(), c);
    const unsigned code = at != kGsmDefaultAlphabet.end() ? static_cast<unsigned>(at - kGsmDefaultAlphabet.begin())
                                                          : static_cast<unsigned>(c & 0xFF);
    out += static_cast<char>(code);
  }
  return out;
}

}  // namespace rt::framework
