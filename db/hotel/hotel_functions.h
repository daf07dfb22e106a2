#pragma once
// The hotel database's scalar functions that the framework's statements call,
// for the embedded database. On SQL Server they are the database's own;
// SQLite has none that a statement sent through ODBC could reach, so these
// stand-ins are registered with the dialect step, which writes each call out
// as its body (process-wide, by name).
//
//   GetTaxAmount(@TransactionNumber)
//       the VAT held in the transaction line's gross amount: the amount as
//       the cash-box journal shows it (negative for a line of negative
//       pieces) times VATValue / (100 + VATValue), rounded to the
//       ten-thousandth as money is; NULL for no such line, 0 without a rate.
//   GetFieldValueByDataType(@SysObjId, @ColName, @Value)
//       an audit-log value (kept as text) in its column's type. SQLite keeps
//       each value by its own type, so the text is read as a number when it
//       is one (the prices the journal reads) and stays text otherwise; NULL
//       stays NULL. The table and column are not looked up.

namespace rt::db::hotel {

inline constexpr const char16_t* kGetTaxAmount = u"GetTaxAmount";
inline constexpr const char16_t* kGetFieldValueByDataType = u"GetFieldValueByDataType";

// Registers both functions (again: replaces them).
void RegisterHotelFunctions();
// Takes them out of the dialect step.
void UnregisterHotelFunctions();

}  // namespace rt::db::hotel
