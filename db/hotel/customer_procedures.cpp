#include "db/hotel/customer_procedures.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dialect/session.h"
#include "db/error.h"
#include "db/hotel/procedure_params.h"

namespace rt::db::hotel {

namespace {

using dialect::ProcedureParameter;
using dialect::Session;

constexpr double kMillisecondsPerDay = 86'400'000.0;

// A whole number, as the server converts an int parameter; none for NULL.
std::optional<std::int64_t> WholeNumber(const Value& value) {
  if (value.IsNull()) return std::nullopt;
  if (value.Type() == FieldType::kInteger || value.Type() == FieldType::kBoolean) return value.AsInteger();
  const String text = value.AsString();
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  std::size_t digits = begin;
  if (digits < end && (text[digits] == u'-' || text[digits] == u'+')) ++digits;
  bool whole = digits < end && end - digits <= 10;
  for (std::size_t i = digits; whole && i < end; ++i) whole = text[i] >= u'0' && text[i] <= u'9';
  if (whole) {
    const long long number = std::stoll(ToUtf8(text.substr(begin, end - begin)));
    if (number >= INT32_MIN && number <= INT32_MAX) return number;
  }
  // The server's own text; the value is not repeated, it may be anything.
  throw DbError("Error converting data type varchar to int.", 8114);
}

// A required input: missing fails as the server's call does.
std::optional<std::int64_t> Input(std::vector<Param>& params, StringView procedure, StringView name) {
  const Param* param = FindParam(params, name);
  if (param == nullptr) {
    throw DbError("Procedure or function '" + ToUtf8(procedure) + "' expects parameter '@" + ToUtf8(name) +
                      "', which was not supplied.",
                  201);
  }
  return WholeNumber(param->value);
}

Param Bound(StringView name, std::int64_t value) {
  return Param{String(name), FieldType::kInteger, ParamDirection::kInput, Value::Integer(value)};
}

// The work as a whole: inside the caller's transaction under a savepoint
// (its failure undoes only the procedure's part), else in a transaction of
// its own.
template <class Work>
void Atomically(Session& session, StringView savepoint, Work work) {
  const bool own = session.TranCount() == 0;
  if (own) {
    session.BeginTransaction(IsolationLevel::kReadCommitted);
  } else {
    session.Execute(u"SAVE TRANSACTION " + String(savepoint), {});
  }
  try {
    work();
  } catch (...) {
    try {
      if (own) {
        session.Rollback();
      } else {
        session.Execute(u"ROLLBACK TRANSACTION " + String(savepoint), {});
      }
    } catch (...) {
      // The work's own failure is the one to report.
      static_cast<void>(0);
    }
    throw;
  }
  if (own) session.Commit();
}

std::int64_t CopyAttachments(Session& session, std::vector<Param>& params) {
  const std::optional<std::int64_t> oldCustomer = Input(params, kCopyAttachments, u"OldCustomerNumber");
  const std::optional<std::int64_t> newCustomer = Input(params, kCopyAttachments, u"NewCustomerNumber");
  // NULL names no customer: nothing to copy, as the server's comparisons have it.
  if (!oldCustomer || !newCustomer) return 0;
  Atomically(session, u"CopyAttachments", [&] {
    const StatementResult attachments = session.Execute(
        u"/*CopyAttachments*/SELECT X.AttachmentNumber FROM CustomerAttachmentXTab X "
        u"INNER JOIN Attachment A ON A.AttachmentNumber = X.AttachmentNumber "
        u"WHERE X.CustomerNumber = :Old ORDER BY X.AttachmentNumber",
        {Bound(u"Old", *oldCustomer)});
    for (const std::vector<Value>& row : attachments.rows.rows) {
      const std::vector<Param> copy = {Bound(u"Source", row.at(0).AsInteger()), Bound(u"Target", *newCustomer)};
      session.Execute(
          u"/*CopyAttachments*/INSERT INTO Attachment (AttachmentNumber, FileGroup) "
          u"SELECT (SELECT ISNULL(MAX(AttachmentNumber), 0) + 1 FROM Attachment), FileGroup "
          u"FROM Attachment WHERE AttachmentNumber = :Source",
          copy);
      session.Execute(
          u"/*CopyAttachments*/INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) "
          u"SELECT MAX(AttachmentNumber), :Target FROM Attachment",
          copy);
    }
  });
  return 0;
}

// The customers a deletion may take: no hotel, nothing that refers to them.
constexpr StringView kDeletable =
    u"ISNULL(C.HotelNumber, 0) <= 0 AND ISNULL(C.LocalHotel, 0) = 0 "
    u"AND NOT EXISTS (SELECT 1 FROM Transactions T WHERE T.HotelCustomerNumber = C.CustomerNumber) "
    u"AND NOT EXISTS (SELECT 1 FROM Rooms R WHERE R.CustomerNumber = C.CustomerNumber)";

// The customers the condition selects, with every row that belongs to them;
// the one row answered says how many and how long it took.
void DeleteCustomers(Session& session, StringView procedure, StringView condition) {
  const auto start = std::chrono::steady_clock::now();
  const String chosen =
      u"SELECT C.CustomerNumber FROM Customer C WHERE " + String(condition) + u" AND " + String(kDeletable);
  std::int64_t deleted = 0;
  std::int64_t total = 0;
  Atomically(session, procedure, [&] {
    const String comment = u"/*" + String(procedure) + u"*/";
    // The rows that belong to the customers go first, the customers last.
    const String belonging[] = {
        u"DELETE FROM CustomerLinks WHERE CustomerNumber IN (" + chosen + u") OR CustomerLinkNumber IN (" + chosen +
            u")",
        u"DELETE FROM MailAddresses WHERE CustomerNumber IN (" + chosen + u")",
        u"DELETE FROM CustomerAttachmentXTab WHERE CustomerNumber IN (" + chosen + u")",
        u"DELETE FROM CustomerGeographic WHERE CustomerNumber IN (" + chosen + u")",
        u"DELETE FROM CustomerXTABFollowUP WHERE CustomerNumber IN (" + chosen + u")",
        u"DELETE FROM CustomerCardXTab WHERE CustomerNumber IN (" + chosen + u")",
    };
    for (const String& statement : belonging) {
      const StatementResult result = session.Execute(comment + statement, {});
      if (result.rowsAffected > 0) total += result.rowsAffected;
    }
    const StatementResult customers =
        session.Execute(comment + u"DELETE FROM Customer WHERE CustomerNumber IN (" + chosen + u")", {});
    deleted = customers.rowsAffected > 0 ? customers.rowsAffected : 0;
    total += deleted;
  });
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  StatementResult answer;
  answer.rows.columns = {u"Deleted", u"TotalRowsAffected", u"TimeSpent"};
  answer.rows.types = {FieldType::kInteger, FieldType::kInteger, FieldType::kDateTime};
  answer.rows.rows.push_back(
      {Value::Integer(deleted), Value::Integer(total), Value::DateTime(spent.count() / kMillisecondsPerDay)});
  session.SendRows(std::move(answer));
}

std::int64_t DeleteOldCustomers(Session& session, std::vector<Param>& params) {
  // Who asks is checked as the server checks the parameter; the stand-in keeps no log of it.
  static_cast<void>(Input(params, kDeleteOldCustomers, u"DeletedFrom"));
  DeleteCustomers(session, kDeleteOldCustomers, u"ISNULL(C.MarkAsDeleted, 0) = 1");
  return 0;
}

std::int64_t DeleteInvalidCustomers(Session& session, std::vector<Param>& /*params*/) {
  DeleteCustomers(session, kDeleteInvalidCustomers,
                  u"LTRIM(RTRIM(ISNULL(C.FirstName, ''))) = '' AND LTRIM(RTRIM(ISNULL(C.LastName, ''))) = ''");
  return 0;
}

}  // namespace

void RegisterCustomerProcedures() {
  Session::RegisterProcedure(kCopyAttachments, {{u"@OldCustomerNumber"}, {u"@NewCustomerNumber"}}, &CopyAttachments);
  Session::RegisterProcedure(kDeleteOldCustomers, {{u"@DeletedFrom"}}, &DeleteOldCustomers);
  Session::RegisterProcedure(kDeleteInvalidCustomers, {}, &DeleteInvalidCustomers);
}

void UnregisterCustomerProcedures() {
  for (const char16_t* name : {kCopyAttachments, kDeleteOldCustomers, kDeleteInvalidCustomers})
    Session::UnregisterProcedure(name);
}

}  // namespace rt::db::hotel
