// The payment reference layouts' names, by index, as the hotel's setting
// stores them.

#include "framework/data/identity/ocr.h"

#include <gtest/gtest.h>

#include <string>

namespace rt::framework {
namespace {

// One name per layout index, with index 0 meaning no layout. The table must have exactly
// kOCRLayoutCount entries, and each name must match byte for byte, spelling included.
TEST(OCRTest, EveryLayoutHasItsName) {
  const char* const names[] = {
      "<None>",
      "1. Customer- & BillNumber. Length 21",
      "2. Customer- & InvoiceNumber. Length 21",
      "3. Customer- & ReferenceNumber. Length 21",
      "4. Customer- & BillNumber. Length 15/16",
      "5. Phone- & BillNumber. Length 15/16",
      "6. ReferenceNumber. Length 15/16",
      "7. Bill- & CustomerNumber. Length 21",
      "8. Invoice- & CustomerNumber. Length 21",
      "9. Reference- & CustomerNumber. Length 21",
      "10. Customer-,Invoice- & DebtorNumber. Length 19",
      "11. Customer- & BillNumber (No Debtor Number). Length 21",
      "12. Customer- & BillNumber (No Debtor Number). Lenght 15/16",
      "13. 9-, Creditor-, InvoiceNumber, 00. Length 16",
      "14. BillNumber + 0 + Controlnumber. Lenght 15/16",
      "15. Customer-7 & BillNumber 7/8. Length 15/16",
      "16. Reference- & BillNumber Length 15/16",
      "17. Bill- & ReferenceNumber Length 15/16",
      "18. Debtor & BillNumber 7/8 Length 15/16",
  };
  ASSERT_EQ(std::size(names), static_cast<std::size_t>(kOCRLayoutCount));
  for (int i = 0; i < kOCRLayoutCount; ++i) EXPECT_EQ(ToUtf8(OCRLayoutName(i)), names[i]) << "layout " << i;
}

TEST(OCRTest, AnIndexOutsideTheTableHasNoName) {
  // Indices below 0, or at or past the count of 19, give an empty name instead of failing.
  for (int index : {-1, 19, 255}) EXPECT_TRUE(OCRLayoutName(index).empty()) << index;
}

}  // namespace
}  // namespace rt::framework
