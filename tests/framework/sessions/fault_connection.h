#pragma once
// A connection for tests: it records every call and statement, forwards to a
// real connection when it is given one, and fails the operations a test
// chooses with the messages it chooses. Without a real connection it answers
// the session statements itself (@@trancount, @@spid, getdate()) and gives
// every other statement no rows.
//
//   auto connection = std::make_unique<FaultConnection>();
//   FaultConnection& faults = *connection;
//   TPSQLConnection state(std::move(connection));
//   faults.commitFault = {"Commit refused", 0, 1, /*breaks=*/true};
//
// A broken link (Break(), or a fault with `breaks`) behaves as a lost
// network connection does: the client still believes it is connected and in
// its transaction, but every statement, commit and roll-back fails with the
// network error until the connection is opened again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/value.h"

namespace rt::db::testing {

class FaultConnection : public Connection {
 public:
  struct Fault {
    std::string message;
    int nativeCode = 0;
    int times = -1;       // how many calls fail; -1: every call
    bool breaks = false;  // the failure also loses the link
  };
  // A fault for statements that contain `containing` (every statement when empty).
  struct ExecuteFault {
    String containing;
    Fault fault;
  };

  explicit FaultConnection(std::unique_ptr<Connection> inner = nullptr) : inner_(std::move(inner)) {}

  // --- What the test sets ---
  std::optional<Fault> openFault, beginFault, commitFault, rollbackFault;
  std::vector<ExecuteFault> executeFaults;
  // Answers a statement before anything else does; nothing: not answered here.
  std::function<std::optional<StatementResult>(StringView sql)> answer;
  // The server process id the connection reports without a real connection.
  std::int64_t spid = 51;
  // Connected() says false although the connection was opened.
  bool reportClosed = false;

  // Loses the link (see above).
  void Break() { LoseLink(); }
  bool Broken() const { return broken_; }

  // --- What the test reads ---
  std::vector<String> statements;
  int opens = 0, closes = 0, begins = 0, commits = 0, rollbacks = 0;
  std::vector<ConnectionParams> openedWith;

  int CountContaining(StringView part) const {
    int n = 0;
    for (const String& s : statements) {
      if (s.find(part) != String::npos) ++n;
    }
    return n;
  }
  Connection* Inner() const { return inner_.get(); }

  // --- Connection ---
  String DriverName() const override { return inner_ ? inner_->DriverName() : u"fault"; }

  void Open(const ConnectionParams& params) override {
    ++opens;
    openedWith.push_back(params);
    Fire(openFault);
    if (inner_) inner_->Open(params);
    open_ = true;
    broken_ = false;
  }
  void Close() noexcept override {
    ++closes;
    if (inner_) inner_->Close();
    open_ = false;
    broken_ = false;
    inTransaction_ = false;
  }
  bool Connected() const override { return !reportClosed && (inner_ ? inner_->Connected() : open_); }

  void BeginTransaction(IsolationLevel level) override {
    ++begins;
    RequireLink();
    Fire(beginFault);
    if (inner_) {
      inner_->BeginTransaction(level);
    } else {
      inTransaction_ = true;
    }
  }
  void Commit() override {
    ++commits;
    RequireLink();
    Fire(commitFault);
    if (inner_) {
      inner_->Commit();
    } else {
      inTransaction_ = false;
    }
  }
  void Rollback() override {
    ++rollbacks;
    RequireLink();
    Fire(rollbackFault);
    if (inner_) {
      inner_->Rollback();
    } else {
      inTransaction_ = false;
    }
  }
  // The client's own belief: a lost link does not end it.
  bool InTransaction() override {
    if (inner_ && !broken_) return inner_->InTransaction();
    return inTransaction_ || (inner_ && broken_ && lastInnerInTransaction_);
  }

  using Connection::Execute;
  StatementResult Execute(StringView sql, const std::vector<Param>& params) override {
    statements.emplace_back(sql);
    RequireLink();
    for (ExecuteFault& f : executeFaults) {
      if (f.containing.empty() || sql.find(f.containing) != StringView::npos) {
        Fire(f.fault);
      }
    }
    if (answer) {
      if (std::optional<StatementResult> r = answer(sql)) return *r;
    }
    if (inner_) return inner_->Execute(sql, params);
    if (sql.find(u"@@trancount") != StringView::npos) return OneValue(u"", Value::Integer(inTransaction_ ? 1 : 0));
    if (sql.find(u"@@spid") != StringView::npos) return OneValue(u"", Value::Integer(spid));
    if (sql.find(u"getdate()") != StringView::npos) return OneValue(u"", Value::DateTime(41973.5));
    StatementResult none;
    none.rowsAffected = 0;
    return none;
  }
  std::int64_t CallProcedure(StringView name, std::vector<Param>& params) override {
    statements.push_back(u"{call " + String(name) + u"}");
    RequireLink();
    if (inner_) return inner_->CallProcedure(name, params);
    return 0;
  }

  static StatementResult OneValue(StringView column, Value value) {
    StatementResult r;
    r.hasRows = true;
    r.rows.columns.emplace_back(column);
    r.rows.types.push_back(FieldType::kUnknown);
    r.rows.rows.push_back({std::move(value)});
    return r;
  }

 private:
  void Fire(std::optional<Fault>& fault) {
    if (fault) Fire(*fault);
  }
  void Fire(Fault& fault) {
    if (fault.times == 0) return;
    if (fault.times > 0) --fault.times;
    if (fault.breaks) LoseLink();
    throw DbError(fault.message, fault.nativeCode);
  }
  void LoseLink() {
    if (inner_ && !broken_) lastInnerInTransaction_ = inner_->InTransaction();
    broken_ = true;
  }
  void RequireLink() {
    if (!Connected() && !reportClosed) throw DbError("Connection is closed");
    if (broken_) throw DbError(kNetworkErrorMessage, 10054);
  }

  std::unique_ptr<Connection> inner_;
  bool open_ = false;
  bool broken_ = false;
  bool inTransaction_ = false;
  bool lastInnerInTransaction_ = false;
};

}  // namespace rt::db::testing
