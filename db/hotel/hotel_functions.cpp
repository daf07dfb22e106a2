/*
 * Registers with the dialect step the SQL bodies that stand in for two scalar functions, so a
 * statement's call to either is written out as its body. Registering again replaces them, and
 * unregistering removes both.
 */
#include "db/hotel/hotel_functions.h"

#include "db/dialect/translate.h"

namespace rt::db::hotel {

void RegisterHotelFunctions() {
  // The sign follows Pieces, not the price. The `* 1.0` keeps SQLite from dividing whole numbers
  // as integers. For example, a price of 110 at VATValue 10 gives 110 * 10 / 110 = 10.
  dialect::RegisterFunction(
      kGetTaxAmount, {u"@TransactionNumber"},
      u"(SELECT ROUND(CASE WHEN TaxLine.Pieces < 0 THEN ABS(TaxLine.PriceOverwrite) * -1 "
      u"ELSE ABS(TaxLine.PriceOverwrite) END * ISNULL(TaxLine.VATValue, 0) * 1.0 / (100 + ISNULL(TaxLine.VATValue, 0)), 4) "
      u"FROM Transactions TaxLine WITH (NOLOCK) WHERE TaxLine.TransactionNumber = @TransactionNumber)");
  // A number: digits with at most a sign in front and one decimal point.
  dialect::RegisterFunction(
      kGetFieldValueByDataType, {u"@SysObjId", u"@ColName", u"@Value"},
      u"CASE WHEN @Value IS NULL THEN NULL "
      u"WHEN LTRIM(RTRIM(@Value)) GLOB '[0-9]*' OR LTRIM(RTRIM(@Value)) GLOB '[-+][0-9]*' "
      u"THEN CASE WHEN SUBSTR(LTRIM(RTRIM(@Value)), 2) GLOB '*[^0-9.]*' OR LTRIM(RTRIM(@Value)) GLOB '*.*.*' "
      u"THEN @Value ELSE CAST(@Value AS NUMERIC) END "
      u"ELSE @Value END");
}

void UnregisterHotelFunctions() {
  dialect::UnregisterFunction(kGetTaxAmount);
  dialect::UnregisterFunction(kGetFieldValueByDataType);
}

}  // namespace rt::db::hotel
