/*
 * Maps a payment reference layout index to its display name from a fixed table of 19 names, where
 * index 0 stands for no layout.
 */
#include "framework/data/identity/ocr.h"

#include <array>

namespace rt::framework {

namespace {

// "Lenght" in 12 and 14 is the name hotels have always seen.
constexpr std::array<StringView, kOCRLayoutCount> kNames = {
    u"<None>",
    u"1. Customer- & BillNumber. Length 21",
    u"2. Customer- & InvoiceNumber. Length 21",
    u"3. Customer- & ReferenceNumber. Length 21",
    u"4. Customer- & BillNumber. Length 15/16",
    u"5. Phone- & BillNumber. Length 15/16",
    u"6. ReferenceNumber. Length 15/16",
    u"7. Bill- & CustomerNumber. Length 21",
    u"8. Invoice- & CustomerNumber. Length 21",
    u"9. Reference- & CustomerNumber. Length 21",
    u"10. Customer-,Invoice- & DebtorNumber. Length 19",
    u"11. Customer- & BillNumber (No Debtor Number). Length 21",
    u"12. Customer- & BillNumber (No Debtor Number). Lenght 15/16",
    u"13. 9-, Creditor-, InvoiceNumber, 00. Length 16",
    u"14. BillNumber + 0 + Controlnumber. Lenght 15/16",
    u"15. Customer-7 & BillNumber 7/8. Length 15/16",
    u"16. Reference- & BillNumber Length 15/16",
    u"17. Bill- & ReferenceNumber Length 15/16",
    u"18. Debtor & BillNumber 7/8 Length 15/16",
};

}  // namespace

StringView OCRLayoutName(int AIndex) {
  // Negative indices and those of 19 and above give an empty view instead of reading past the
  // table; for example, 5 gives "5. Phone- & BillNumber. Length 15/16" and -1 gives empty.
  if (AIndex < 0 || AIndex >= kOCRLayoutCount) return {};
  return kNames[static_cast<std::size_t>(AIndex)];
}

}  // namespace rt::framework
