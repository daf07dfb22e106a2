/*
 * Implements the GetNextNumber procedure. Its parameters are converted as the server would convert
 * them, with the server's error texts and numbers. The increment then goes to the first counter
 * row, in candidate order, that an UPDATE reaches, and that row's new value is read back into the
 * @Identity output. All of the counter work runs through Atomically, inside either a savepoint in
 * the caller's transaction or a transaction of its own, so a failure leaves the counters
 * unchanged.
 */
#include "db/hotel/identity_procedures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dialect/session.h"
#include "db/error.h"
#include "db/hotel/procedure_params.h"
#include "tools/date_helpers.h"

namespace rt::db::hotel {

namespace {

using dialect::Session;

// These are the numbers each DbError carries beside its text in the server's wording.
constexpr int kServerConversionError = 8114;
constexpr int kServerDateConversionError = 241;
constexpr int kServerMissingParameter = 201;
constexpr int kServerUserError = 50000;

// The parameter must be named in the call, but its value may still be NULL. Callers check for NULL
// only after every parameter has been converted.
Param& Required(std::vector<Param>& params, StringView name) {
  Param* param = FindParam(params, name);
  if (param == nullptr) {
    throw DbError(
        "Procedure or function 'GetNextNumber' expects parameter '@" + ToUtf8(name) + "', which was not supplied.",
        kServerMissingParameter);
  }
  return *param;
}

// A whole number, as the server converts an int parameter; none for NULL.
std::optional<std::int64_t> WholeNumber(const Value& value) {
  if (value.IsNull()) return std::nullopt;
  // Integers and booleans pass through as their integer value; only text goes through the int
  // range check below.
  if (value.Type() == FieldType::kInteger || value.Type() == FieldType::kBoolean) return value.AsInteger();
  // Everything else is read as text. Trailing spaces are trimmed first, then leading spaces are
  // skipped by moving begin.
  String text = value.AsString();
  while (!text.empty() && text.back() == u' ') text.pop_back();
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == u' ') ++begin;
  std::size_t digits = begin;
  if (digits < text.size() && (text[digits] == u'-' || text[digits] == u'+')) ++digits;
  // This allows at most ten characters after an optional sign, so stoll cannot overflow. For
  // example, " -42 " passes with two digits, while an empty text, a lone sign or 11 digits all
  // fail.
  bool whole = digits < text.size() && text.size() - digits <= 10;
  for (std::size_t i = digits; whole && i < text.size(); ++i) whole = text[i] >= u'0' && text[i] <= u'9';
  if (whole) {
    // substr(begin) drops the leading spaces; stoll accepts the sign.
    const long long number = std::stoll(ToUtf8(text.substr(begin)));
    // Ten digits can still be out of int range. For example, 2147483648 passes the digit check but
    // fails here and throws the conversion error.
    if (number >= INT32_MIN && number <= INT32_MAX) return number;
  }
  // The server's own text; the value is not repeated, it may be anything.
  throw DbError("Error converting data type varchar to int.", kServerConversionError);
}

// -1 (every hotel, no department) for NULL or a parameter not given.
std::int64_t KeyOrNone(std::vector<Param>& params, StringView name) {
  const Param* param = FindParam(params, name);
  if (param == nullptr) return -1;
  // Only NULL becomes -1. A text that is not a whole number still throws from WholeNumber.
  return WholeNumber(param->value).value_or(-1);
}

// The day of a "yyyymmdd" text; none for NULL or a parameter not given.
std::optional<Value> ChangeDate(std::vector<Param>& params) {
  const Param* param = FindParam(params, u"AChangeDate");
  if (param == nullptr || param->value.IsNull()) return std::nullopt;
  // A value that is already a date is passed on unchanged.
  if (param->value.Type() == FieldType::kDateTime) return param->value;
  const String text = param->value.AsString();
  // The text must be exactly eight digits. It is split four, two and two into year, month and day.
  // A day that EncodeDate rejects ends in the same server error as text of any other form.
  bool digits = text.size() == 8;
  for (std::size_t i = 0; digits && i < text.size(); ++i) digits = text[i] >= u'0' && text[i] <= u'9';
  if (digits) {
    const std::string ascii = ToUtf8(text);
    try {
      return Value::DateTime(tools::EncodeDate(std::stoi(ascii.substr(0, 4)), std::stoi(ascii.substr(4, 2)),
                                               std::stoi(ascii.substr(6, 2))));
    } catch (const tools::InvalidDate&) {
      // Falls through to the server's own text.
    }
  }
  throw DbError("Conversion failed when converting date and/or time from character string.",
                kServerDateConversionError);
}

// Builds an input parameter for the session's own statements, typed after its value.
Param Bound(StringView name, Value value) {
  return Param{String(name), value.Type(), ParamDirection::kInput, std::move(value)};
}

// The comparison is exact and case-sensitive, unlike FindParam's, so a lower-case series name is
// looked up only in IdentityFields.
bool IsInvoiceSeries(StringView name) { return name == u"BILLIDENTITY" || name == u"INVOICEIDENTITY"; }

// A counter row the increment may go to: its table, hotel and department
// (none for IdentityInvoice, which keeps no departments).
struct Candidate {
  const char16_t* table;
  std::int64_t hotel;
  std::optional<std::int64_t> department;
};

// Lists the candidates in preference order: the given keys first, then -1. For example,
// BILLIDENTITY with hotel 5 and department 3 gives IdentityInvoice 5 and -1, then IdentityFields
// (5,3), (5,-1), (-1,3), (-1,-1). A key already -1 is not listed twice.
std::vector<Candidate> CandidatesFor(StringView name, std::int64_t hotel, std::int64_t department) {
  std::vector<Candidate> candidates;
  std::vector<std::int64_t> hotels{hotel};
  if (hotel != -1) hotels.push_back(-1);
  std::vector<std::int64_t> departments{department};
  if (department != -1) departments.push_back(-1);
  if (IsInvoiceSeries(name))
    for (std::int64_t h : hotels) candidates.push_back({u"IdentityInvoice", h, std::nullopt});
  for (std::int64_t h : hotels)
    for (std::int64_t d : departments) candidates.push_back({u"IdentityFields", h, d});
  return candidates;
}

// The work inside the caller's transaction under a savepoint (its failure
// undoes only the procedure's part), else in a transaction of its own.
template <class Work>
void Atomically(Session& session, Work work) {
  // A TranCount of zero means the caller has no transaction, so a read-committed one is opened.
  // Otherwise the named savepoint marks where a failure rolls back to.
  const bool own = session.TranCount() == 0;
  if (own) {
    session.BeginTransaction(IsolationLevel::kReadCommitted);
  } else {
    session.Execute(u"SAVE TRANSACTION GetNextNumber", {});
  }
  try {
    work();
  } catch (...) {
    try {
      if (own) {
        session.Rollback();
      } else {
        session.Execute(u"ROLLBACK TRANSACTION GetNextNumber", {});
      }
    } catch (...) {
      // The work's own failure is the one to report.
      static_cast<void>(0);
    }
    throw;
  }
  // Under a savepoint nothing is committed here; the caller's transaction decides.
  if (own) session.Commit();
}

// Converts every parameter before checking for NULLs. A malformed hotel, department or date
// therefore fails before a NULL @TableName or @Increase is reported. The return value is 0; the
// number itself goes only to @Identity.
std::int64_t GetNextNumber(Session& session, std::vector<Param>& params) {
  const Value tableName = Required(params, u"TableName").value;
  const std::optional<std::int64_t> increase = WholeNumber(Required(params, u"Increase").value);
  const std::int64_t hotel = KeyOrNone(params, u"HotelCustomerNumber");
  const std::int64_t department = KeyOrNone(params, u"LoginPkDepartment");
  const std::optional<Value> changeDate = ChangeDate(params);
  if (tableName.IsNull()) throw DbError("GetNextNumber: @TableName is NULL", kServerUserError);
  if (!increase) throw DbError("GetNextNumber: @Increase is NULL", kServerUserError);
  const String name = tableName.AsString();

  std::optional<std::int64_t> number;
  Atomically(session, [&] {
    // The first candidate whose UPDATE reaches a row wins, and later candidates are left
    // untouched.
    for (const Candidate& candidate : CandidatesFor(name, hotel, department)) {
      const String table = candidate.table;
      std::vector<Param> bound{Bound(u"TableName", Value::Text(name)), Bound(u"Hotel", Value::Integer(candidate.hotel)),
                               Bound(u"Increase", Value::Integer(*increase))};
      // The UPDATE and the SELECT share this filter and its bound values, so the read returns
      // exactly the row just incremented.
      String where = u" WHERE DBTableName = :TableName AND HotelCustomerNumber = :Hotel";
      if (candidate.department) {
        where += u" AND FkDepartment = :Department";
        bound.push_back(Bound(u"Department", Value::Integer(*candidate.department)));
      }
      // ISNULL counts a NULL counter as 0, so a NULL counter increased by 1 becomes 1.
      String set = u"IdentityField = ISNULL(IdentityField, 0) + :Increase";
      // Only IdentityFields candidates carry a department, so IdentityInvoice rows never get a
      // ChangeDate.
      if (changeDate && candidate.department) {
        set += u", ChangeDate = :ChangeDate";
        bound.push_back(Bound(u"ChangeDate", *changeDate));
      }
      // The write comes first: the session takes the write lock before it reads.
      const StatementResult updated =
          session.Execute(u"/*GetNextNumber*/UPDATE " + table + u" SET " + set + where, bound);
      // No row for this candidate, so the next one is tried.
      if (updated.rowsAffected <= 0) continue;
      const StatementResult read =
          session.Execute(u"/*GetNextNumber*/SELECT IdentityField FROM " + table + where, bound);
      // at() throws rather than reading past an empty result.
      number = read.rows.rows.at(0).at(0).AsInteger();
      return;
    }
  });
  // No candidate had a row. Atomically has already ended without a change, and the message names
  // the hotel key as converted (-1 when none was given).
  if (!number) {
    throw DbError(
        "GetNextNumber: there is no counter '" + ToUtf8(name) + "' for the hotel customer " + std::to_string(hotel),
        kServerUserError);
  }
  // @Identity is optional; without it the number is still drawn but not handed back. Its type is
  // set to integer for the caller's read.
  if (Param* identity = FindParam(params, u"Identity")) {
    identity->type = FieldType::kInteger;
    identity->value = Value::Integer(*number);
  }
  return 0;
}

}  // namespace

// Maps the procedure name to GetNextNumber, with @Identity the one parameter marked as output.
void RegisterIdentityProcedures() {
  Session::RegisterProcedure(kGetNextNumber,
                             {{u"@TableName"},
                              {u"@Increase"},
                              {u"@Identity", ParamDirection::kOutput},
                              {u"@HotelCustomerNumber"},
                              {u"@LoginPkDepartment"},
                              {u"@AChangeDate"}},
                             &GetNextNumber);
}

void UnregisterIdentityProcedures() { Session::UnregisterProcedure(kGetNextNumber); }

}  // namespace rt::db::hotel
