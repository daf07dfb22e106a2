// TString's Base64 and 7-bit alphabet.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/mime_error.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

// Converts a String to UTF-8 so that results can be compared with narrow literals and printed in
// failure messages.
std::string U8(StringView text) { return ToUtf8(text); }

// Copies every char of the view as a byte, so zero bytes inside an explicit-length view such as
// "\0\0\0\0" are kept.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The size is narrowed to int because MIMEEncode takes its byte count as an int.
String Encode(std::string_view bytes) { return TString::MIMEEncode(bytes.data(), static_cast<int>(bytes.size())); }

// Every 3 bytes become 4 characters, and a last group of 1 or 2 bytes is padded with "==" or "=".
// For example, "fooba" has 5 bytes: "foo" gives "Zm9v" and "ba" gives "YmE=".
TEST(StringCLMimeTest, MIMEEncodeIsBase64WithPadding) {
  struct Case {
    std::string_view bytes;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFF\xFE\xFD", "//79"},
      {"\xFB\xFF", "+/8="},
      {std::string_view("\0\0\0\0", 4), "AAAAAA=="},
      {"any carnal pleasure. any carnal pleasure. any carnal pleasure. any carnal pleasure.",
       "YW55IGNhcm5hbCBwbGVhc3VyZS4gYW55IGNhcm5hbCBwbGVhc3VyZS4gYW55IGNhcm5hbCBwbGVhc3VyZS4gYW55IGNhcm5hbCBwbGVhc3VyZS4="},
  };
  // The 83-byte text makes 28 groups, which is 112 characters ending in one "=" because 83 mod 3
  // is 2, and the expectation has no line break in it.
  for (const auto& c : cases) EXPECT_EQ(U8(Encode(c.bytes)), c.code) << c.code;  // no line breaks, however long
}

// The count bounds the read, not the terminating zero: 4 bytes of "foobar" give "foob", and the
// buffer is left as it was. A zero or negative count gives empty text, while a null pointer with a
// positive count raises EMimeError.
TEST(StringCLMimeTest, MIMEEncodeReadsOnlyTheBytesGiven) {
  const char buffer[] = "foobar";
  EXPECT_EQ(U8(TString::MIMEEncode(buffer, 4)), "Zm9vYg==");
  EXPECT_EQ(std::string(buffer), "foobar");
  EXPECT_EQ(U8(TString::MIMEEncode(buffer, 0)), "");
  EXPECT_EQ(U8(TString::MIMEEncode(buffer, -3)), "");
  try {
    TString::MIMEEncode(nullptr, 3);
    FAIL() << "no EMimeError";
  } catch (const EMimeError& e) {
    EXPECT_EQ(U8(e.Message()), "Invalid pointer operation");
  }
}

// Decoding always yields whole 3-byte groups, with padding positions decoded as zero bytes, and
// reports through discard how many trailing bytes the caller must drop.
TEST(StringCLMimeTest, MIMEDeCodeCountsThePaddingItLeavesToTheCaller) {
  struct Case {
    const char16_t* code;
    std::vector<std::uint8_t> bytes;
    int discard;
  };
  const std::vector<Case> cases = {
      {u"Zm9vYmFy", Bytes("foobar"), 0},
      {u"Zm9vYmE=", Bytes(std::string_view("fooba\0", 6)), 1},
      {u"Zm9vYg==", Bytes(std::string_view("foob\0\0", 6)), 2},
      {u"//79", {0xFF, 0xFE, 0xFD}, 0},
      {u"Zm9v\r\nYmFy", Bytes("foobar"), 0},       // line breaks skipped
      {u"Z m9v*Ym\u00C5Fy!", Bytes("foobar"), 0},  // and every other foreign character
      {u"Z=9v", Bytes("d\x0Fo"), 0},               // "=" inside reads as "A"
      {u"Zm9vYmFy===", Bytes("foobar"), 2},        // only the last two count; "AAA" is no whole group
      {u"=", {}, 1},
      {u"", {}, 0},
      {u"Zm9", {}, 0},  // an unfinished group gives no bytes
      {u"Zm9vYm", Bytes("foo"), 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 proves that MIMEDeCode writes discard even when nothing is decoded.
    int discard = -1;
    EXPECT_EQ(TString::MIMEDeCode(c.code, discard), c.bytes) << U8(c.code);
    EXPECT_EQ(discard, c.discard) << U8(c.code);
  }
}

// ADD_FAILURE rather than FAIL keeps the loop going, so every text is tried, and both Message()
// and what() must carry the same text.
TEST(StringCLMimeTest, MIMEDeCodeRefusesAPaddingCharacterBeforeTheLast) {
  for (const char16_t* code : {u"Zm9vYg=x", u"=A", u"Zm9vY==g"}) {
    int discard = -1;
    try {
      TString::MIMEDeCode(code, discard);
      ADD_FAILURE() << "no EMimeError for " << U8(code);
    } catch (const EMimeError& e) {
      EXPECT_EQ(U8(e.Message()), "Invalid Mime Code");
      EXPECT_STREQ(e.what(), "Invalid Mime Code");
    }
  }
}

// For sizes 0, 1, 2, 3, 100 and 256, the decoded length is rounded up to a multiple of 3 (100
// gives 102 with discard 2), and dropping discard bytes gives back the input.
TEST(StringCLMimeTest, MIMEDeCodeReadsWhatMIMEEncodeWrites) {
  std::string all;
  // All 256 byte values are used, so every output character of the alphabet appears in the codes.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t size : {0u, 1u, 2u, 3u, 100u, 256u}) {
    const std::string_view bytes(all.data(), size);
    int discard = -1;
    std::vector<std::uint8_t> decoded = TString::MIMEDeCode(Encode(bytes), discard);
    ASSERT_EQ(decoded.size(), (size + 2) / 3 * 3);
    EXPECT_EQ(discard, static_cast<int>(decoded.size() - size));
    decoded.resize(decoded.size() - static_cast<std::size_t>(discard));
    EXPECT_EQ(decoded, Bytes(bytes)) << size;
  }
}

// Each character in the table maps to its index as one byte; a character outside the table keeps
// only its low 8 bits, so U+20AC gives 0xAC.
TEST(StringCLMimeTest, ConvertTo7BitGivesTheCodesOfTheDefaultAlphabet) {
  // The GSM 03.38 default alphabet, codes 0 to 127.
  const String alphabet =
      u"@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
      u"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\u001B\u00C6\u00E6\u00DF\u00C9"
      u" !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
      u"\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
      u"\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";
  // Exactly 128 entries are needed so that position i lines up with code i in the comparison
  // below.
  ASSERT_EQ(alphabet.size(), 128u);
  std::string codes;
  for (int i = 0; i < 128; ++i) codes += static_cast<char>(i);
  EXPECT_EQ(TString::ConvertTo7Bit(alphabet), codes);

  struct Case {
    const char16_t* text;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {u"Hello", "Hello"},
      {u"\u00C5ke \u00D6berg", std::string("\x0E"
                                           "ke \x5C"
                                           "berg")},
      {u"@", std::string(1, '\0')},
      {u"[", "["},          // not in the alphabet: its low 8 bits
      {u"\u20AC", "\xAC"},  // the euro sign
      {u"\u00E1", "\xE1"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TString::ConvertTo7Bit(c.text), c.bytes) << U8(c.text);
}

}  // namespace
}  // namespace rt::framework
