#include "framework/sessions/psql_connection.h"

#include <exception>
#include <string>
#include <utility>

#include "db/drivers.h"
#include "db/error.h"
#include "db/sql_query.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/name_value_list.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "framework/util/win32_cl.h"
#include "platform/secrets.h"

namespace rt::framework {
namespace {

// The isolation the driver of the hotel installation is told to use for every
// transaction it begins.
constexpr char16_t kTransIsolationParam[] = u"DevartSQLServer TransIsolation";
constexpr char16_t kTransIsolationDirtyRead[] = u"dirtyread";
constexpr char16_t kDefaultDriver[] = u"odbc";
constexpr char16_t kLockTimeOutDefault[] = u"2000";

String WithoutBrackets(StringView value) {
  String result;
  result.reserve(value.size());
  for (char16_t c : value) {
    if (c != u'[' && c != u']') result += c;
  }
  return result;
}

String MessageOf(const std::exception& e) {
  if (const auto* morvane = dynamic_cast<const EMorvaneException*>(&e)) return morvane->Message();
  return FromUtf8(e.what());
}

bool NeedsQuotes(StringView line) {
  if (line.empty()) return true;
  for (char16_t c : line) {
    if (c <= u' ' || c == u'"' || c == u';') return true;
  }
  return false;
}

String Quoted(StringView line) {
  String result = u"\"";
  for (char16_t c : line) {
    result += c;
    if (c == u'"') result += c;
  }
  result += u'"';
  return result;
}

// The lines of a ";"-separated text; an item in double quotes may hold ";"
// and doubled quotes.
TNameValueList SplitDelimited(StringView text) {
  TNameValueList list;
  std::size_t i = 0;
  while (i < text.size()) {
    String item;
    if (text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Anything between the closing quote and the separator belongs to the item.
      while (i < text.size() && text[i] != u';') item += text[i++];
    } else {
      while (i < text.size() && text[i] != u';') item += text[i++];
    }
    list.Add(item);
    if (i < text.size()) {
      ++i;  // the separator
      if (i == text.size()) list.Add(u"");
    }
  }
  return list;
}

db::ConnectionParams ToConnectionParams(const TNameValueList& list) {
  db::ConnectionParams params;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const String name = list.Name(i);
    if (name.empty()) continue;
    params.Set(name, list.ValueFromIndex(i));
  }
  return params;
}

}  // namespace

// --- TPDbxNestedTransaction ---

void TPDbxNestedTransaction::BeginTran() {
  if (!state_->InTransaction()) {
    throw EMorvaneException(ClassName(), u"BeginTran", u"Begin Nested Transaction require State.InTransaction = true.");
  }
  const String name = u"Level" + FromAscii(std::to_string(Count()));
  state_->Execute(u"/*" + ClassName() + u".BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction " + name);
  MutableNames().push_back(name);
}

void TPDbxNestedTransaction::Commit() {
  // Savepoints need no commit: the innermost one is only forgotten.
  if (!MutableNames().empty()) MutableNames().pop_back();
}

void TPDbxNestedTransaction::Rollback() {
  if (MutableNames().empty()) return;
  const String name = MutableNames().back();
  // Other servers than the 2000 edition roll back to the savepoint only while
  // the transaction can still be committed.
  const String sql = u"/* " + ClassName() + u".Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r" +
                     u"SELECT @Version = @@version\r" + u"SELECT @IX =CHARINDEX('2000', @Version)\r" + u"IF @IX = 0\r" +
                     u"BEGIN\r" + u"  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction " +
                     name + u"\r" + u"END\r" + u"  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction " + name;
  try {
    state_->Execute(sql);
  } catch (...) {
    MutableNames().pop_back();
    throw;
  }
  MutableNames().pop_back();
}

// --- TPSQLConnection ---

TPSQLConnection::TPSQLConnection() = default;

TPSQLConnection::TPSQLConnection(std::unique_ptr<db::Connection> AConnection)
    : connection_(std::move(AConnection)), injected_(connection_ != nullptr) {}

TPSQLConnection::~TPSQLConnection() {
  // Closing rolls an open transaction back; nothing is committed here.
  if (connection_ != nullptr && connection_->Connected()) connection_->Close();
  nestedTransaction_.reset();
}

db::Connection& TPSQLConnection::EnsureConnection() {
  if (injected_) return *connection_;
  // An open connection stays whatever the parameters now name.
  if (connection_ != nullptr && connection_->Connected()) return *connection_;
  String driver = params_.Value(kParamDriver);
  if (driver.empty()) driver = kDefaultDriver;
  if (connection_ != nullptr && !connection_->Connected() && !AnsiSameText(connection_->DriverName(), driver)) {
    connection_.reset();
  }
  if (connection_ == nullptr) connection_ = db::CreateConnection(driver);
  return *connection_;
}

void TPSQLConnection::Open() {
  db::ConnectionParams params = ToConnectionParams(params_);
  // The lock time-out SetExplicitDefaults sends, known to the connection
  // from its first statement on: a database locked before the connect fails
  // in the same time as a statement does later, and so does a reconnect.
  params.Set(db::kLockTimeoutParam, kLockTimeOutDefault);
  // What the driver is handed as a password may come back in its messages,
  // whichever driver it is and wherever the parameters came from.
  for (const auto& [name, value] : params.Items()) {
    if (IsSecretParamName(name)) platform::RememberSecret(value);
  }
  EnsureConnection().Open(params);
}

bool TPSQLConnection::Connected() { return connection_ != nullptr && connection_->Connected(); }

void TPSQLConnection::SetConnected(bool value) {
  if (value) {
    Open();
  } else {
    spid_ = 0;
    transaction_ = false;
    if (connection_ != nullptr) connection_->Close();
  }
}

String TPSQLConnection::ConnectString() {
  String text;
  for (std::size_t i = 0; i < params_.Count(); ++i) {
    if (i > 0) text += u';';
    text += NeedsQuotes(params_.Line(i)) ? Quoted(params_.Line(i)) : params_.Line(i);
  }
  return text;
}

void TPSQLConnection::SetConnectString(const String& value) { params_ = SplitDelimited(value); }

TNameValueList TPSQLConnection::Params() { return params_; }

void TPSQLConnection::SetParams(const TNameValueList& value) { params_ = value; }

int TPSQLConnection::SPID() {
  if (spid_ == 0) {
    const db::Value value = QueryFirstField(String(u"/*") + kPlatformQueryClassName + u".SetSPID*/SELECT @@spid");
    if (!value.IsNull()) spid_ = static_cast<int>(value.AsInteger());
  }
  return spid_;
}

db::Connection& TPSQLConnection::SQLConnection() { return EnsureConnection(); }

void TPSQLConnection::SetWriteable(bool value) { TXState::SetWriteable(value); }

TNestedTransaction& TPSQLConnection::NestedTran() {
  if (nestedTransaction_ == nullptr) nestedTransaction_ = std::make_unique<TPDbxNestedTransaction>(*this);
  return *nestedTransaction_;
}

void TPSQLConnection::BeginTrans() {
  if (transaction_) return;
  try {
    EnsureConnection().BeginTransaction(db::IsolationLevel::kReadUncommitted);
    transaction_ = true;
  } catch (const std::exception&) {
    if (IsAlive()) return;  // a live connection that refused: no transaction, nothing reported
    Reconnect();
    EnsureConnection().BeginTransaction(db::IsolationLevel::kReadUncommitted);
    transaction_ = true;
  }
}

void TPSQLConnection::Cancel() {
  throw EMorvaneException(ClassName(), u"Cancel",
                          u"Unsupported method. DBX does not support asynchronuos communication.");
}

void TPSQLConnection::Commit() {
  if (!Writeable()) {
    if (TWin32CL::IsDebuggerAttached()) {
      throw EMorvaneException(ClassName(), u"Commit", u"You are not allowed to write to a ReadOnly connection!");
    }
    return;
  }
  if (!transaction_) return;
  try {
    EnsureConnection().Commit();
    transaction_ = false;
  } catch (const std::exception& e) {
    const String message = MessageOf(e);
    if (IsAlive()) {
      transaction_ = connection_->InTransaction();
      throw;
    }
    transaction_ = false;
    Reconnect();
    throw EBrokenConnectionException(ClassName(), u"StateTransactionEnd",
                                     u"Broken connection (Commit failed)" + message);
  }
}

void TPSQLConnection::RollBack() {
  if (!transaction_) return;
  try {
    EnsureConnection().Rollback();
    transaction_ = false;
  } catch (const std::exception&) {
    if (IsAlive()) {
      transaction_ = connection_->InTransaction();
      throw;
    }
    transaction_ = false;
    throw EBrokenConnectionException(ClassName(), u"StateTransactionEnd", u"Broken connection (Commit failed)");
  }
}

void TPSQLConnection::Reconnect() {
  if (connection_ != nullptr) connection_->Close();
  spid_ = 0;
  transaction_ = false;
  Open();
  TXState::Reconnect();
  if (!ReconnectAllowed()) {
    connection_->Close();
    throw EBrokenConnectionException(ClassName(), u"Reconnect",
                                     u"Reconnect not allowed while NightAudit or Webupdate is running.");
  }
}

void TPSQLConnection::SetupConnection(const String& AConnectionName, const TNameValueList& AParams, bool ReadOnly,
                                      int ALockTimeOut) {
  // A new connection has the session default (kLockTimeOutDefault) from
  // its connect on, and SetExplicitDefaults sends it.
  static_cast<void>(ALockTimeOut);
  SetWriteable(!ReadOnly);
  params_.SetValue(kTransIsolationParam, kTransIsolationDirtyRead);
  for (std::size_t i = 0; i < AParams.Count(); ++i) {
    const String name = AParams.Name(i);
    if (name.empty()) continue;
    params_.SetValue(name, WithoutBrackets(AParams.ValueFromIndex(i)));
  }
  connectionName_ = AConnectionName;
}

void TPSQLConnection::SetExplicitDefaults() {
  TXState::SetExplicitDefaults();
  if (!Connected()) return;
  Execute(u"/*" + ClassName() + u".SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  Execute(u"/*" + ClassName() + u".SetConnectionDefaults*/SET LOCK_TIMEOUT " + kLockTimeOutDefault);
}

int TPSQLConnection::Execute(const String& SQL) {
  const db::StatementResult result = EnsureConnection().Execute(SQL);
  return result.rowsAffected < 0 ? 0 : static_cast<int>(result.rowsAffected);
}

db::Value TPSQLConnection::QueryFirstField(StringView sql) {
  // Straight to the connection: asked on every get and drop of a state, so
  // the query object's parameter parsing and row copies are left out. The
  // refusals are the query's own.
  db::Connection& connection = EnsureConnection();
  if (!connection.Connected()) throw db::DbError("The database connection is not open");
  db::StatementResult result = connection.Execute(sql);
  if (!result.hasRows) throw db::DbError("The statement returned no result set: " + ToUtf8(sql));
  if (result.rows.rows.empty() || result.rows.rows.front().empty()) return {};
  return std::move(result.rows.rows.front().front());
}

tools::TDateTime TPSQLConnection::GetServerDateTime() {
  const db::Value value =
      QueryFirstField(String(u"/*") + kPlatformQueryClassName + u".GetServerDateTime*/ SELECT getdate()");
  return value.AsDateTime();
}

bool TPSQLConnection::InTransaction() { return transaction_ && Connected() && connection_->InTransaction(); }

int TPSQLConnection::TransactionCount() {
  if (!Connected()) return -1;
  try {
    // Sent as the base query class sends it, so a server trace reads alike.
    const db::Value value = QueryFirstField(u"/*TBaseQuery.TransactionCount*/SELECT @@trancount");
    return static_cast<int>(value.AsInteger());
  } catch (...) {
    return -1;
  }
}

}  // namespace rt::framework
