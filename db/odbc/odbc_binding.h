#pragma once
// Parameter binding: a Param as the buffer the driver reads its value from
// (and writes an output value to), bound to a statement's "?" markers in
// order, and an output value read back.

#include <vector>

#include "db/connection.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_handle.h"
#include "db/value.h"

namespace rt::db::odbc {

// One bound parameter and the memory the driver reads from or writes to,
// alive until the statement's results are read.
struct Binding {
  ParamDirection direction = ParamDirection::kInput;
  FieldType type = FieldType::kText;
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  std::vector<unsigned char> buffer;
  SQLLEN indicator = 0;
};

// The binding of the parameter as the direction says. A parameter of no
// type takes its value's (text for NULL; an int for a procedure's return
// value). Output texts get room for the longest bounded text (4000); inputs
// longer than that go as nvarchar(max). Throws ConversionError for a value
// that is not of the type (or a date that is none).
Binding MakeBinding(const Param& param, ParamDirection direction);

// Binds each binding to its marker, the first to marker 1.
void BindAll(const Handle& stmt, std::vector<Binding>& bindings, const CallChecker& checker);

// The value the driver left in an output binding; NULL for SQL NULL.
Value ReadBinding(const Binding& binding);

}  // namespace rt::db::odbc
