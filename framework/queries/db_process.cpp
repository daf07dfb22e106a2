/*
 * Builds the statement texts of TDbProcess and runs two of them: a polling trace of the process
 * that blocks another, and a one-row read of a state's error status and process id. Database and
 * program names go in as parameters, while process ids are written into the text as decimals. A
 * trace may own a background thread, which is joined before it is replaced and when the query is
 * destroyed.
 */
#include "framework/queries/db_process.h"

#include <iterator>

#include "framework/sessions/tx_state.h"
#include "platform/env.h"

namespace rt::framework {

namespace {

// Ten opens 200 ms apart: no pause follows the last open, so a trace that never finds a row sleeps
// nine times, about 1.8 s in all.
constexpr int kTraceAttempts = 10;
constexpr int kTracePauseMs = 200;

String Decimal(int value) { return FromAscii(std::to_string(value)); }

}  // namespace

TDbProcess::~TDbProcess() {
  // A trace always waits for its call; a thread left here would outlive its query.
  if (FThread && FThread->joinable()) FThread->join();
}

void TDbProcess::SetThread(std::unique_ptr<std::thread> Value) {
  // A running thread is joined before the new one is taken, since destroying a joinable
  // std::thread terminates the program.
  if (FThread && FThread->joinable()) FThread->join();
  FThread = std::move(Value);
}

String TDbProcess::CommentedStatement(StringView operation) const {
  String text = u"/*";
  text += ClassName();
  text += u'.';
  text += operation;
  text += u"*/";
  return text;
}

void TDbProcess::SelectErrorStatus() {
  SQL().SetLines({CommentedStatement(u"SelectErrorStatus") + u"SELECT @@ERROR, @@SPID"});
}

void TDbProcess::SelectProcessInfo(int SPId) {
  SQL().SetLines({
      CommentedStatement(u"SelectProcessInfo") +
          u"SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, LTRIM(RTRIM(hostname)) AS Terminal",
      u", LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = "
      u"master..sysprocesses.dbid))) as DatabaseName",
      u", LTRIM(RTRIM(program_name)) AS Program",
      u"from master..sysprocesses  WITH (NOLOCK)",
      u"where spid in (",
      u"select blocked",
      u"from master..sysprocesses  WITH (NOLOCK)",
      u"where blocked <> 0 and spid = " + Decimal(SPId) + u")",
  });
}

void TDbProcess::SelectAllConnections(const String& ADatabaseName) {
  // Without a bound state, the text excludes process 0 instead of the state's own process.
  const int ownProcess = State() != nullptr ? State()->SPID() : 0;
  // The database name goes in as a parameter, never into the text.
  SQL().SetLines({
      CommentedStatement(u"SelectAllConnections") +
          u"SELECT p.spid, LTRIM(RTRIM(p.program_name)) AS Program, d.name AS DatabaseName",
      u"FROM master..sysprocesses p WITH (NOLOCK)",
      u"JOIN master..sysdatabases d WITH (NOLOCK) ON d.dbid = p.dbid",
      u"WHERE d.name = :DatabaseName AND p.spid <> " + Decimal(ownProcess),
  });
  ParamByName(u"DatabaseName").value = db::Value::Text(ADatabaseName);
}

void TDbProcess::SelectMorvaneConnections(const String& ADatabaseName) {
  // The program names go in as parameters as well.
  String programs = u"AND (";
  // Builds one LIKE per entry, e.g. two entries give "AND (p.program_name LIKE :Program1 OR
  // p.program_name LIKE :Program2)"; the numbering is 1-based to match the binding loop below.
  for (std::size_t i = 0; i < std::size(kMorvanePrograms); ++i) {
    if (i > 0) programs += u" OR ";
    programs += u"p.program_name LIKE :Program" + Decimal(static_cast<int>(i + 1));
  }
  programs += u")";
  SQL().SetLines({
      CommentedStatement(u"SelectMorvaneConnections") +
          u"SELECT p.spid, LTRIM(RTRIM(p.program_name)) AS Program, d.name AS DatabaseName",
      u"FROM master..sysprocesses p WITH (NOLOCK)",
      u"JOIN master..sysdatabases d WITH (NOLOCK) ON d.dbid = p.dbid",
      u"WHERE d.name = :DatabaseName",
      programs,
  });
  ParamByName(u"DatabaseName").value = db::Value::Text(ADatabaseName);
  for (std::size_t i = 0; i < std::size(kMorvanePrograms); ++i) {
    // Each value is wrapped in % so that the name may appear anywhere in program_name.
    ParamByName(u"Program" + Decimal(static_cast<int>(i + 1))).value =
        db::Value::Text(u"%" + String(kMorvanePrograms[i]) + u"%");
  }
}

int TDbProcess::TraceProcessInfo(int SPId) {
  Close();
  SelectProcessInfo(SPId);
  // The count drops after each open, so a row on the first open returns 9.
  int attempts = kTraceAttempts;
  for (;;) {
    Open();
    --attempts;
    if (!IsEmpty() || attempts == 0) break;
    // Closed before the pause so that the next Open runs the statement again instead of keeping
    // the empty result.
    Close();
    platform::CurrentEnv().SleepMilliseconds(kTracePauseMs);
  }
  return attempts;
}

int TDbProcess::GetErrorStatus(TXState* AState) {
  try {
    Close();
    // The state is bound first so that the statement runs on that session and @@SPID reports its
    // process.
    SetState(AState);
    SelectErrorStatus();
    Open();
    // Reads both columns by position, 0 the error and 1 the process id, and stores them before
    // closing.
    FError = static_cast<int>(Fields(0).AsInteger());
    FSPId = static_cast<int>(Fields(1).AsInteger());
    Close();
    return FError;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace rt::framework
