#pragma once
// The query that traces server processes: the error status of a session,
// the process that blocks another, the connections to a database.

#include <memory>
#include <thread>

#include "framework/queries/base_query.h"

namespace rt::framework {

class TDbProcess : public TBaseQuery {
 public:
  using TBaseQuery::TBaseQuery;
  ~TDbProcess() override;

  String ClassName() const override { return u"TDbProcess"; }

  // The error and the process id the last GetErrorStatus read.
  int Error() const { return FError; }
  int SPId() const { return FSPId; }
  // The background call a blocking-process trace runs while this query
  // looks for the blocker; none outside a trace.
  std::thread* Thread() const { return FThread.get(); }
  void SetThread(std::unique_ptr<std::thread> Value);

  // The statement texts; each replaces the query's text.
  void SelectErrorStatus();
  void SelectProcessInfo(int SPId);
  // The processes connected to the database, except this state's own.
  void SelectAllConnections(const String& ADatabaseName);
  // The processes of the suite's client programs (kMorvanePrograms)
  // connected to the database, this state's own among them.
  void SelectMorvaneConnections(const String& ADatabaseName);

  // What a client program's name contains when it is one of the suite's:
  // the suite's own name, and the night audit's program.
  static constexpr StringView kMorvanePrograms[] = {u"Morvane", u"nightaudit"};

  // Looks for the process that blocks SPId: up to 10 opens, 200 ms apart,
  // until one gives a row. The attempts left (0 when none gave a row); the
  // query stays open on the last result.
  int TraceProcessInfo(int SPId);
  // Binds AState and reads its error status and process id; -1 on failure.
  int GetErrorStatus(TXState* AState);

 private:
  String CommentedStatement(StringView operation) const;

  int FError = 0;
  int FSPId = 0;
  std::unique_ptr<std::thread> FThread;
};

}  // namespace rt::framework
