// The invoice file's field rules, one table each.

#include <gtest/gtest.h>

#include "export/invoice_file.h"
#include "export/invoice_items.h"

namespace rt::exporting::invoice {
namespace {

// The table pins down how NormalizeIdentityNumber picks the century and pads or cuts to twelve
// characters. A short date part is compared with the year's last two digits: "150101-1234" gets 19
// in 2014, because 15 is above 14, and 20 in 2015. Missing places on the left become 'x', so "123"
// ends as ten 'x' then "23". Thirteen digits keep their last twelve.
TEST(InvoiceFormat, IdentityNumbersBecomeTwelveCharacters) {
  struct Case {
    const char16_t* given;
    int year;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"500101-1234", 2014, u"195001011234"},  // born before the year's last two digits: 19
      {u"140101-1234", 2014, u"201401011234"},  // equal: 20
      {u"150101-1234", 2014, u"191501011234"},
      {u"150101-1234", 2015, u"201501011234"},
      {u"19500101-1234", 2014, u"x95001011234"},  // twelve characters lose the first
      {u"", 2014, u"xxxxxxxxxxxx"},
      {u"5001011234/2", 2014, u"195001011234"},  // only the part before the first "/"
      {u" (500101) - 1234 ", 2014, u"195001011234"},
      {u"\t500101-1234\r", 2014, u"195001011234"},  // control characters trimmed at both ends
      {u"95001011234", 2014, u"x95001011234"},      // eleven characters reach the field as they are
      {u"123", 2014, u"xxxxxxxxxx23"},
      {u"1234567890123", 2014, u"234567890123"},
  };
  for (const Case& c : cases) {
    // The input is traced as UTF-8, so a failing case names the string that produced it.
    SCOPED_TRACE(ToUtf8(c.given));
    EXPECT_EQ(NormalizeIdentityNumber(c.given, c.year), c.expected);
  }
}

// Blanks are dropped, and the first five digits are split three, blank, two. Shorter input keeps
// what it has: "1234" gives "123 4". Input of blanks only gives the empty string.
TEST(InvoiceFormat, PostalCodesAreThreeBlankTwo) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"12345", u"123 45"},
      {u"123 45", u"123 45"},
      {u" 1 2 3 4 5 ", u"123 45"},
      {u"1234567", u"123 45"},
      {u"123", u"123 "},
      {u"1234", u"123 4"},
      {u"", u""},
      {u"   ", u""},
  };
  for (const auto& [given, expected] : cases) {
    SCOPED_TRACE(ToUtf8(given));
    EXPECT_EQ(FormatPostalCode(given), expected);
  }
}

// Net is price divided by one plus the rate, rounded to whole hundredths. For example, 100.0000 at
// 12% is 89.2857, stored as 892900. A rate with no code, such as 18, gives code 0 and leaves the
// price as net.
TEST(InvoiceFormat, NetAmountsFollowTheVatRate) {
  struct Case {
    std::int64_t price;  // ten-thousandths
    int vat;
    std::int64_t net;  // ten-thousandths, whole hundredths
    int code;
  };
  const Case cases[] = {
      {1000000, 25, 800000, 3},
      {1000000, 12, 892900, 2},
      {1000000, 6, 943400, 1},
      {1000000, 0, 1000000, 0},
      {1000000, 18, 1000000, 0},
      {-1000000, 25, -800000, 3},
      {1000, 12, 900, 2},  // 0.10: vat 0.0107, net 0.0893 rounds to 0.09
      {0, 25, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << " at " << c.vat);
    // FromCount takes the amount in ten-thousandths, so 1000000 is 100.0000.
    EXPECT_EQ(NetAmount(tools::Currency::FromCount(c.price), c.vat).Count(), c.net);
    EXPECT_EQ(VatCode(c.vat), c.code);
  }
}

TEST(InvoiceFormat, ItemRecordsAreOneHundredAndSevenCharacters) {
  const String longText(60, u'T');
  // The sixty-character text and the fifteen-character reference both overflow their fields. The
  // record still has to come out at its fixed width.
  const String line = FormatItemRecord({longText, 25, tools::Currency::FromCount(-1000000), u"123456789012345"}, -1);
  ASSERT_EQ(line.size(), 107u);
  EXPECT_EQ(line.substr(0, 30), u"RP600299991666                ");
  // Only the first 45 of the 60 text characters reach the record.
  EXPECT_EQ(line.substr(30, 45), String(45, u'T'));
  // The amount field holds 8000: the net of -100.0000 at 25% in hundredths. The reference keeps
  // only its last fourteen characters.
  EXPECT_EQ(line.substr(75), u"03-00000000008000-23456789012345");
  EXPECT_EQ(CustomerCode(1), u"620");
  // Of the values tried, only 1 gives "620"; 0, 2 and -1 all give "600".
  for (int other : {0, 2, -1}) EXPECT_EQ(CustomerCode(other), u"600");
}

}  // namespace
}  // namespace rt::exporting::invoice
