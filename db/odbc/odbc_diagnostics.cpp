/*
 * Turns the diagnostic records of a failed ODBC call into a DbError. CallChecker::Check reads the
 * records from the handle with ReadDiagnostics when a return code is no success, and Raise throws
 * what DiagnosticError builds from them with the checker's password and dialect flag.
 * DiagnosticError joins the texts and masks the password. It picks the error number from SQLSTATE
 * and native codes alone: a lost link adds the network message, and a busy SQLite database becomes
 * the lock time-out.
 */
#include "db/odbc/odbc_diagnostics.h"

#include <algorithm>
#include <string>
#include <utility>

#include "db/error.h"

namespace rt::db::odbc {
namespace {

// SQLite's primary result codes for a busy or locked database; an extended
// code holds its primary code in the low byte.
constexpr int kSqliteBusy = 5;    // SQLITE_BUSY
constexpr int kSqliteLocked = 6;  // SQLITE_LOCKED
// An extended code keeps its primary code in the low byte: 261 & 0xff is 5, busy, and 262 & 0xff
// is 6, locked.
constexpr int kSqlitePrimaryMask = 0xff;

// SQL Server's number for its lock time-out.
constexpr int kLockTimeoutNumber = 1222;

}  // namespace

std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> records;
  if (handle == kNoHandle) return records;
  // Records are numbered from 1, and the loop ends at the first call that does not succeed, which
  // is how the last record is found.
  for (SQLSMALLINT number = 1;; ++number) {
    Diagnostic record;
    String state(5, u'\0');
    SQLWCHAR stateBuffer[6] = {};
    String text(512, u'\0');
    SQLSMALLINT length = 0;
    SQLINTEGER native = 0;
    SQLRETURN rc = Odbc().SQLGetDiagRecW(type, handle, number, stateBuffer, &native, W(text),
                                         static_cast<SQLSMALLINT>(text.size()), &length);
    // A message longer than the buffer comes back truncated with its full length, so the buffer
    // grows to that length plus the terminator and the record is read again.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.assign(static_cast<std::size_t>(length) + 1, u'\0');
      rc = Odbc().SQLGetDiagRecW(type, handle, number, stateBuffer, &native, W(text),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!Succeeded(rc)) break;
    for (std::size_t i = 0; i < 5; ++i) state[i] = static_cast<char16_t>(stateBuffer[i]);
    record.state = state;
    record.native = static_cast<int>(native);
    // The length is clamped to the buffer and a negative one counts as zero; trailing terminators
    // are then dropped.
    text.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), text.size()));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    record.text = std::move(text);
    records.push_back(std::move(record));
  }
  return records;
}

bool IsLostLink(const Diagnostic& record) {
  return record.state == u"08S01" || record.state == u"08001" || record.state == u"08003";
}

bool IsSqliteBusy(int native) {
  if (native <= 0) return false;
  const int primary = native & kSqlitePrimaryMask;
  return primary == kSqliteBusy || primary == kSqliteLocked;
}

DbError DiagnosticError(const std::vector<Diagnostic>& records, StringView password, bool sqliteDialect) {
  if (records.empty()) return DbError("The ODBC call failed without a diagnostic");
  String text;
  int native = 0;
  bool network = false;
  bool busy = false;
  for (const Diagnostic& d : records) {
    if (!text.empty()) text += u'\n';
    text += d.text + u" (SQLSTATE " + d.state + u")";
    // Outside the SQLite dialect the first non-zero native number wins; inside it, native stays 0
    // unless a record is busy.
    if (!sqliteDialect && native == 0) native = d.native;
    if (IsLostLink(d)) network = true;
    if (sqliteDialect && IsSqliteBusy(d.native)) busy = true;
  }
  text = MaskSecrets(text, password);
  // The network text leads once: a driver's own text may already hold it.
  const String networkText = FromAscii(kNetworkErrorMessage);
  if (network && text.find(networkText) == String::npos) text = networkText + u" " + text;
  if (busy) {
    text = FromAscii(kLockTimeoutMessage) + u" " + text;
    native = kLockTimeoutNumber;
  }
  return DbError(ToUtf8(text), native);
}

void CallChecker::Check(SQLRETURN rc, const Handle& handle) const {
  if (Succeeded(rc)) return;
  if (rc == SQL_INVALID_HANDLE) throw DbError("Invalid ODBC handle");
  Raise(ReadDiagnostics(handle.Type(), handle.Get()), "The ODBC call");
}

void CallChecker::Raise(const std::vector<Diagnostic>& records, const char* what) const {
  if (records.empty()) throw DbError(std::string(what) + " failed without a diagnostic");
  throw DiagnosticError(records, password_, sqliteDialect_);
}

}  // namespace rt::db::odbc
