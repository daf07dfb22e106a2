#pragma once
// Shared pieces of the session tests: an environment whose variables the test
// sets, and a session state that talks to no server.

#include <map>
#include <optional>
#include <vector>

#include "framework/sessions/db_state.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"

namespace rt::framework::testing {

// The fake environment with the process's variables under the test's control
// (a variable not set here is unset).
class SessionEnv : public platform::testing::FakeEnv {
 public:
  std::map<String, String> variables;
  std::optional<String> EnvironmentVariable(const String& name) override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
};

// A state without a server: it records what it would send and answers the
// transaction count from its fields.
class FakeState : public TXState {
 public:
  String ClassName() const override { return u"TFakeState"; }

  bool connected = false;
  bool inTransaction = false;
  bool countFails = false;  // the count query fails: -1
  int transactions = 0;
  int reconnects = 0;
  std::vector<String> executed;
  TNameValueList params;
  String connectionName;

  bool Connected() override { return connected; }
  void SetConnected(bool value) override { connected = value; }
  String ConnectString() override {
    String text;
    for (std::size_t i = 0; i < params.Count(); ++i) {
      if (i > 0) text += u';';
      text += params.Line(i);
    }
    return text;
  }
  void SetConnectString(const String& value) override { params = TNameValueList::Split(value, u';'); }
  TNameValueList Params() override { return params; }
  void SetParams(const TNameValueList& value) override { params = value; }
  int SPID() override { return 51; }
  db::Connection& SQLConnection() override {
    throw EMorvaneException(ClassName(), u"SQLConnection", u"no connection in a fake");
  }
  TNestedTransaction& NestedTran() override {
    throw EMorvaneException(ClassName(), u"NestedTran", u"no savepoints in a fake");
  }
  void BeginTrans() override {
    inTransaction = true;
    ++transactions;
  }
  void Cancel() override {}
  void Commit() override { inTransaction = false; }
  void Reconnect() override {
    ++reconnects;
    connected = true;
    TXState::Reconnect();
  }
  void RollBack() override { inTransaction = false; }
  void SetupConnection(const String& AConnectionName, const TNameValueList& AParams, bool ReadOnly,
                       int ALockTimeOut) override {
    static_cast<void>(ALockTimeOut);
    connectionName = AConnectionName;
    params = AParams;
    SetWriteable(!ReadOnly);
  }
  int Execute(const String& SQL) override {
    executed.push_back(SQL);
    return 0;
  }
  tools::TDateTime GetServerDateTime() override { return 41973.0; }
  bool InTransaction() override { return inTransaction; }
  int TransactionCount() override {
    if (!connected || countFails) return -1;
    return inTransaction ? 1 : 0;
  }
};

}  // namespace rt::framework::testing
