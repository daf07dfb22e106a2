// The session layer's own cost on the embedded database: getting and dropping
// a named state, and opening, reading and closing a one-row query through
// TExtQuery, each beside the same work done directly with the SQLite C API on
// the same database file. What separates the two sides is the pool's
// bookkeeping, the dialect step and the query objects; the SQLite work is
// the same.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench/installation_slot.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"

namespace {

using rt::framework::TExtQuery;
using rt::framework::TXState;

struct Installation : rt::bench::BenchFolder {
  Installation() : BenchFolder("sessions_bench") {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE Guests (Id INTEGER, Name VARCHAR(30));"
                 "INSERT INTO Guests VALUES (1, 'Berg'), (2, 'Lund'), (3, 'Ek');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    rt::framework::TPoolableUnitController::Initialization();
    rt::framework::StateCollection()->Init(rt::framework::TPoolType::ptNormal, rt::FromUtf8(folder + "/UserId.Sys"),
                                           u"");
  }
  ~Installation() { rt::framework::TPoolableUnitController::Finalization(); }
};

Installation& Hotel() { return rt::bench::TheInstallation<Installation>(); }

// --- Get and drop ---

void BM_GetDropNamedState(benchmark::State& st) {
  Hotel();
  for (auto _ : st) {
    TXState& state = TXState::Get(u"Bench");
    TXState::Drop(&state, true);
  }
}
BENCHMARK(BM_GetDropNamedState);

void BM_GetDropNamedStateWithTransaction(benchmark::State& st) {
  Hotel();
  for (auto _ : st) {
    TXState& state = TXState::Get(u"BenchTransaction", nullptr, true, true);
    TXState::Drop(&state, true);
  }
}
BENCHMARK(BM_GetDropNamedStateWithTransaction);

// What a transaction's begin and commit are to SQLite itself.
void BM_SqliteBeginCommit(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open(Hotel().database.c_str(), &db);
  for (auto _ : st) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteBeginCommit);

// --- One row ---

void BM_ExtQueryOneRow(benchmark::State& st) {
  Hotel();
  TXState& state = TXState::Get(u"BenchQuery", nullptr, false, true);
  std::size_t chars = 0;
  for (auto _ : st) {
    TExtQuery query(nullptr, &state);
    query.SQL().Add(u"SELECT Name FROM Guests WHERE Id = :Id");
    query.ParamByName(u"Id").value = rt::db::Value::Integer(2);
    query.Open();
    chars += query.FieldByName(u"Name").AsString().size();
    query.Close();
  }
  TXState::Drop(&state, true);
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_ExtQueryOneRow);

void BM_SqliteOneRow(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open(Hotel().database.c_str(), &db);
  std::size_t chars = 0;
  for (auto _ : st) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM Guests WHERE Id = ?1", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, 2);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text16(stmt, 0));
      chars += static_cast<std::size_t>(sqlite3_column_bytes16(stmt, 0)) / 2;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_SqliteOneRow);

}  // namespace

int main(int argc, char** argv) { return rt::bench::RunBenchmarksThenEnd<Installation>(argc, argv); }
