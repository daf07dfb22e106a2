#pragma once
// Session states: one live session with the hotel database each (one
// connection, at most one open transaction) and the name under which the pool
// keeps it. TDbState is the abstract session that every access adapter
// implements; TXState (tx_state.h) is the type through which callers hold a
// state, so adapters derive from TXState and every state the pool makes is one.
//
// Every statement the session classes send starts with a comment naming the
// class and the operation, "/*TClass.Operation*/", so that a server trace
// shows who sent it.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sessions/name_value_list.h"
#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::db {
class Connection;
}

namespace rt::framework {

class TDbUser;
class TPoolableItem;

// Which access adapter stands behind a state. Only the first has one.
enum class TDbAccessProviderType : std::uint8_t { daptDbx = 0, daptAdo = 1 };

// The savepoint stack of a state: one savepoint name per open nested level,
// innermost last. The adapter sends the statements.
class TNestedTransaction {
 public:
  virtual ~TNestedTransaction() = default;

  virtual String ClassName() const { return u"TNestedTransaction"; }

  virtual void BeginTran() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  std::size_t Count() const { return names_.size(); }
  const std::vector<String>& Names() const { return names_; }

 protected:
  std::vector<String>& MutableNames() { return names_; }

 private:
  std::vector<String> names_;
};

// The session as interface clients see it. A reference does not own the
// state; the state lives as long as the pool keeps it.
class IDbConnection {
 public:
  virtual void SetConnected(bool value) = 0;
  virtual bool Connected() = 0;
  virtual void SetConnectString(const String& value) = 0;
  virtual String ConnectString() = 0;
  virtual void SetParams(const TNameValueList& value) = 0;
  virtual TNameValueList Params() = 0;
  virtual tools::TDateTime GetServerDateTime() = 0;
  virtual String Title() const = 0;
  virtual void Cancel() = 0;
  virtual void Commit() = 0;
  virtual void Reconnect() = 0;
  virtual void RollBack() = 0;
  virtual void BeginTrans() = 0;
  virtual int Execute(const String& SQL) = 0;
  virtual String GetDatabaseName() = 0;
  virtual String GetServerName() = 0;
  virtual bool InTransaction() = 0;
  virtual int TransactionCount() = 0;

 protected:
  ~IDbConnection() = default;
};

class TDbState : public IDbConnection {
 public:
  TDbState() = default;
  // Adapters close their connection here; an open transaction is not committed.
  virtual ~TDbState();
  TDbState(const TDbState&) = delete;
  TDbState& operator=(const TDbState&) = delete;

  virtual String ClassName() const { return u"TDbState"; }

  // --- Fields and their properties ---
  bool ReconnectAllowed() const { return reconnectAllowed_; }
  void SetReconnectAllowed(bool value) { reconnectAllowed_ = value; }
  bool Writeable() const { return writeable_; }
  TPoolableItem* PoolStateItem() const { return poolStateItem_; }
  void SetPoolStateItem(TPoolableItem* value) { poolStateItem_ = value; }
  TDbUser* DbUser() const { return dbUser_; }
  void SetDbUser(TDbUser* value) { dbUser_ = value; }

  std::uint16_t LockTimeOut() const { return lockTimeOut_; }
  // Stores the time-out (milliseconds) and sends it to the server.
  void SetLockTimeOut(std::uint16_t value);

  // The pool item's instance name; empty outside a pool.
  String Title() const override;

  // --- Operations every adapter implements ---
  bool Connected() override = 0;
  void SetConnected(bool value) override = 0;
  // The parameters as one text of name=value pairs separated by ";".
  String ConnectString() override = 0;
  void SetConnectString(const String& value) override = 0;
  TNameValueList Params() override = 0;
  // Copies the given list.
  void SetParams(const TNameValueList& value) override = 0;
  // The server's process id of the connection.
  virtual int SPID() = 0;
  // The connection that query objects attach to.
  virtual db::Connection& SQLConnection() = 0;
  // Set once at setup, from the read-only flag.
  virtual void SetWriteable(bool value) { writeable_ = value; }
  // Created on first use, owned by the state.
  virtual TNestedTransaction& NestedTran() = 0;
  void BeginTrans() override = 0;
  void Cancel() override = 0;
  void Commit() override = 0;
  // Announces the reconnect on the broadcaster (message 40, the state as
  // data, a TDbState*); the observers decide ReconnectAllowed meanwhile.
  // Adapters close and reopen first, then call this, then check the flag.
  void Reconnect() override;
  void RollBack() override = 0;
  virtual void SetupConnection(const String& AConnectionName, const TNameValueList& Params, bool ReadOnly,
                               int ALockTimeOut) = 0;
  // The adapter's session defaults; nothing here.
  virtual void SetExplicitDefaults() {}
  // Runs one statement directly; gives the rows affected.
  int Execute(const String& SQL) override = 0;
  // From the description; empty without one.
  String GetDatabaseName() override;
  tools::TDateTime GetServerDateTime() override = 0;
  String GetServerName() override;
  // A key of the connection file the description was read from; DefaultValue
  // when absent or when the description has no file; empty without a description.
  virtual String GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue);
  bool InTransaction() override = 0;
  // One round trip: alive unless the transaction count cannot be read.
  virtual bool IsAlive();
  // The server's open transaction count; -1 when it cannot be read.
  int TransactionCount() override = 0;

 private:
  bool reconnectAllowed_ = false;
  bool writeable_ = false;
  TPoolableItem* poolStateItem_ = nullptr;
  std::uint16_t lockTimeOut_ = 0;
  TDbUser* dbUser_ = nullptr;
};

}  // namespace rt::framework
