// TString's e-mail, payment card and EAN checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/util/payment_card_table.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

// Converts to UTF-8 so that string comparisons and failure messages print each case as readable
// text.
std::string U8(StringView text) { return ToUtf8(text); }

// The accepted cases show what the check takes: atom characters or a quoted string in the local
// part (backslash escapes any character, a dot may follow a quoted part), and a domain of two or
// more dot-separated labels of ASCII letters and digits with hyphens only inside a label. The
// rejected cases pin the edges: leading, trailing or doubled dots, a hyphen at a label's start or
// end, a one-label domain, an unclosed or misplaced quote, a trailing blank and the empty string.
TEST(StringCLValidationTest, ValidEmailAddress) {
  struct Case {
    const char16_t* address;
    bool valid;
  };
  const std::vector<Case> cases = {
      {u"a@b.c", true},
      {u"john.doe@mail.example.com", true},
      {u"j!#$%&'*+-=?^_`{|}~@x.se", true},
      {u"\u00E5sa@hotel.se", true},  // 128 to 255 are atom characters
      {u"\"john doe\"@example.com", true},
      {u"\"a\\\"b\"@x.y", true},  // a quoted quote
      {u"\"a\\\rb\"@x.y", true},  // any character after a backslash
      {u"\"a\".b@x.y", true},
      {u"a@b-c.d", true},
      {u"a@b--c.d", true},
      {u"a@1.2", true},
      {u"no-at-sign.example.com", false},  // no at sign
      {u"a@localhost", false},             // one part after the at sign
      {u"a@b.", false},
      {u"a@.b.c", false},
      {u"a@-b.c", false},
      {u"a@b-.c", false},
      {u"a@b-", false},
      {u"a@b_c.d", false},
      {u"a@\u00F6.se", false},  // domain characters are ASCII letters and digits
      {u".a@b.c", false},
      {u"a..b@c.d", false},
      {u"a.@b.c", false},
      {u"a b@c.d", false},
      {u"a(b)@c.d", false},
      {u"a/b@c.d", false},       // 47 is no atom character
      {u"\"a\rb\"@c.d", false},  // no carriage return in quoted text
      {u"\"a\u0100\"@c.d", false},
      {u"a\u0100@b.c", false},
      {u"\"ab@c.d", false},
      {u"\"a\"b@c.d", false},
      {u"a@b.c ", false},
      {u"@b.c", false},
      {u"", false},
  };
  // Streams the address itself, so a failing case names its input.
  for (const auto& c : cases) EXPECT_EQ(TString::ValidEmailAddress(c.address), c.valid) << U8(c.address);
}

// Compares the table row by row in order, so adding, removing or moving a row fails here. The
// order matters because FindPaymentCardType takes the last matching row.
TEST(StringCLValidationTest, PaymentCardTableRows) {
  struct Row {
    const char16_t* prefix;
    const char16_t* name;
    // An empty list means the row accepts no length at all, as for both enRoute rows.
    std::vector<std::size_t> lengths;
  };
  const std::vector<Row> rows = {
      {u"2014", u"enRoute", {}},
      {u"2149", u"enRoute", {}},
      {u"300", u"Diners Club/Carte Blanche", {14}},
      {u"301", u"Diners Club/Carte Blanche", {14}},
      {u"302", u"Diners Club/Carte Blanche", {14}},
      {u"303", u"Diners Club/Carte Blanche", {14}},
      {u"304", u"Diners Club/Carte Blanche", {14}},
      {u"305", u"Diners Club/Carte Blanche", {14}},
      {u"34", u"American Express", {15}},
      {u"361480", u"Diners Club (DK)", {14}},
      {u"36", u"Diners Club/Carte Blanche", {14}},
      {u"3747", u"American Express (DK)", {15}},
      {u"37", u"American Express", {15}},
      {u"38", u"Diners Club/Carte Blanche", {14}},
      {u"4571", u"VISA/Dankort", {13, 16}},
      {u"417500", u"VISA Electron (DK)", {13, 16}},
      {u"4", u"VISA", {13, 16}},
      {u"5019", u"Dankort", {13, 16}},
      {u"5100", u"Mastercard/Eurocard", {16}},
      {u"51", u"Mastercard", {16}},
      {u"52", u"Mastercard", {16}},
      {u"53", u"Mastercard", {16}},
      {u"541303", u"Mastercard/Eurocard", {16}},
      {u"54", u"Mastercard", {16}},
      {u"55", u"Mastercard", {16}},
      {u"6011", u"Discover", {16}},
      {u"6304", u"Irish laser", {16, 19}},
      {u"6706", u"Irish laser", {16, 19}},
      {u"6771", u"Irish laser", {16, 19}},
      {u"6709", u"Irish laser", {16, 19}},
  };
  // ASSERT stops the test when the counts differ, before the loop can index kPaymentCardTypes past
  // its end.
  ASSERT_EQ(rows.size(), kPaymentCardTypes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TPaymentCardType& type = kPaymentCardTypes[i];
    EXPECT_EQ(U8(type.prefix), U8(rows[i].prefix)) << "row " << i;
    EXPECT_EQ(U8(type.name), U8(rows[i].name)) << "row " << i;
    // Sweeping every length from 0 to 30 catches a row that accepts an extra length, not only one
    // that is missing a listed length.
    for (std::size_t length = 0; length <= 30; ++length) {
      const bool listed = std::find(rows[i].lengths.begin(), rows[i].lengths.end(), length) != rows[i].lengths.end();
      EXPECT_EQ(type.AllowsLength(length), listed) << "row " << i << ", length " << length;
    }
  }
}

// Several prefixes can match one number, and the later row wins. For example, 4571... matches both
// the 4571 row and the 4 row; the 4 row comes later, so the result is VISA. Likewise 5100... ends
// on the 51 row as Mastercard, and 374700... ends on the 37 row. 5019 matches no later row, so it
// stays Dankort. The lookup ignores length, since the four-digit 6709 still finds Irish laser. No
// row matches 3 or the empty string.
TEST(StringCLValidationTest, TheLastMatchingRowDecidesTheCardType) {
  struct Case {
    const char16_t* number;
    const char16_t* name;  // nullptr: no row
  };
  const std::vector<Case> cases = {
      {u"4571000000000001", u"VISA"},
      {u"4175000000000001", u"VISA"},
      {u"36148000000005", u"Diners Club/Carte Blanche"},
      {u"374700000000003", u"American Express"},
      {u"5100000000000008", u"Mastercard"},
      {u"5413030000000007", u"Mastercard"},
      {u"5019000000000008", u"Dankort"},
      {u"2014000000000000", u"enRoute"},
      {u"6709", u"Irish laser"},
      {u"9999999999999995", nullptr},
      {u"3", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    const TPaymentCardType* type = FindPaymentCardType(c.number);
    if (c.name == nullptr) {
      EXPECT_EQ(type, nullptr) << U8(c.number);
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences type.
      ASSERT_NE(type, nullptr) << U8(c.number);
      EXPECT_EQ(U8(type->name), U8(c.name)) << U8(c.number);
    }
  }
}

// The cases fix the order of checks. Blanks and hyphens are removed first. Then any other
// non-digit fails, then an unknown prefix, then more than 28 digits, then a length the row does
// not allow, and only then the Luhn check digit. A valid number yields the matching card name, and
// input that is empty after removal passes with an empty message.
TEST(StringCLValidationTest, ValidCreditCard) {
  // Every failure message starts with this text and two carriage returns, followed by the reason.
  const std::string wrong = "Wrong creditcard number:\r\r";
  struct Case {
    const char16_t* number;
    bool valid;
    std::string message;
  };
  const std::vector<Case> cases = {
      {u"4111111111111111", true, "VISA"},
      {u"4111-1111 1111-1111", true, "VISA"},  // blanks and hyphens go
      {u"4111111111119", true, "VISA"},        // 13 digits
      {u"4571000000000001", true, "VISA"},     // the general name of the shorter prefix
      {u"5019000000000008", true, "Dankort"},
      {u"378282246310005", true, "American Express"},
      {u"30569309025904", true, "Diners Club/Carte Blanche"},
      {u"5555555555554444", true, "Mastercard"},
      {u"6011111111111117", true, "Discover"},
      {u"6304000000000000", true, "Irish laser"},
      {u"6304000000000000000", true, "Irish laser"},  // 19 digits
      {u"", true, ""},
      {u" - ", true, ""},
      {u"4111x11111111111", false, wrong + "Invalid characters in cardnumber!"},
      {u"4111.1111.1111.1111", false, wrong + "Invalid characters in cardnumber!"},
      {u"9999999999999995", false, wrong + "Unknown Card Type!"},
      // Lengths are checked before the check digit: these pass the Luhn check.
      {u"4444444444444444444444444446", false, wrong + "Length is incorrect!"},  // 28: not too long
      {u"44444444444444444444444444442", false, wrong + "Length is too long!"},  // 29
      {u"411111111117", false, wrong + "Length is incorrect!"},                  // 12
      {u"41111111111114", false, wrong + "Length is incorrect!"},                // 14
      {u"37828224631003", false, wrong + "Length is incorrect!"},                // Amex of 14
      {u"4111111111111112", false, wrong + "Bad checksum!"},
      {u"378282246310006", false, wrong + "Bad checksum!"},
  };
  for (const auto& c : cases) {
    // Seeding the message shows that every outcome overwrites it. Even the valid empty input must
    // reset it to the empty string.
    String message = u"stale";
    EXPECT_EQ(TString::ValidCreditCard(c.number, message), c.valid) << U8(c.number);
    EXPECT_EQ(U8(message), c.message) << U8(c.number);
  }
}

// The enRoute rows list no lengths. Every length from 5 to 28 therefore fails on length, and the
// reason stays the length one, not the checksum, for every possible final digit.
TEST(StringCLValidationTest, EnRouteNumbersHaveNoValidLength) {
  // Luhn-valid numbers beginning 2014 of every length up to 28.
  for (std::size_t length = 5; length <= 28; ++length) {
    // Four prefix digits, length - 5 zeros and one final digit make exactly length digits. For
    // example, length 5 gives 2014 followed by the check digit.
    String number = u"2014" + String(length - 5, u'0');
    for (char16_t check = u'0'; check <= u'9'; ++check) {
      String message;
      EXPECT_FALSE(TString::ValidCreditCard(number + check, message));
      EXPECT_EQ(U8(message), "Wrong creditcard number:\r\rLength is incorrect!") << U8(number + check);
    }
  }
}

// In these cases the result is true only when the text has exactly the given length and holds
// nothing but digits: a blank or a letter fails, and so does one digit too few or too many.
TEST(StringCLValidationTest, ValidEANNumber) {
  EXPECT_TRUE(TString::ValidEANNumber(u"5701234567899", 13));
  EXPECT_TRUE(TString::ValidEANNumber(u"57012347", 8));
  EXPECT_FALSE(TString::ValidEANNumber(u"570123456789", 13));
  EXPECT_FALSE(TString::ValidEANNumber(u"57012345678990", 13));
  EXPECT_FALSE(TString::ValidEANNumber(u"57012345678a9", 13));
  EXPECT_FALSE(TString::ValidEANNumber(u"5701234 67899", 13));
  EXPECT_TRUE(TString::ValidEANNumber(u"", 0));
  // A negative length matches nothing, not even the empty text that length 0 accepts.
  EXPECT_FALSE(TString::ValidEANNumber(u"", -1));
}

// In these cases text shorter than the length fails unchanged, and text that is long enough but
// has no extra leading characters is left as it is, even with hyphens or letters in it. With 00 in
// front, the zeros and any blanks are removed, leaving the last 13 digits. With 12 in front, the
// value fails unchanged unless force is set, in which case those two digits are dropped.
TEST(StringCLValidationTest, ValidateEAN) {
  struct Case {
    const char16_t* value;
    int length;
    bool force;
    bool valid;
    const char* after;
  };
  const std::vector<Case> cases = {
      {u"570123", 13, false, false, "570123"},  // too short
      {u"5701234567899", 13, false, true, "5701234567899"},
      {u"57-0123-456789", 13, false, true, "57-0123-456789"},  // enough digits: unchanged
      {u"ab57012345678", 13, false, true, "ab57012345678"},    // long enough, fewer digits
      {u"005701234567899", 13, false, true, "5701234567899"},  // a prefix of zeros goes
      {u"00 5701 2345 67899", 13, false, true, "5701234567899"},
      {u"125701234567899", 13, false, false, "125701234567899"},
      {u"125701234567899", 13, true, true, "5701234567899"},
      {u"0057012347", 8, false, true, "57012347"},
      {u"12", 0, false, false, "12"},
      {u"00", 0, false, true, ""},
  };
  for (const auto& c : cases) {
    // A mutable copy is needed because ValidateEAN can rewrite the value, and the second check
    // reads that result.
    String value = c.value;
    EXPECT_EQ(TString::ValidateEAN(value, c.length, c.force), c.valid) << U8(c.value);
    EXPECT_EQ(U8(value), c.after) << U8(c.value);
  }
}

}  // namespace
}  // namespace rt::framework
