// A table-bound query's client dataset on the embedded database: 10 000 rows
// opened into the client, 1 000 changed, 1 000 inserted and 1 000 deleted,
// and the changes applied; beside the same work written directly on the
// SQLite C API (the rows read into memory, then the three kinds of change
// in one transaction with prepared statements). Each run starts from a copy
// of the same database file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/drivers.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/psql_connection.h"

namespace {

using rt::db::Value;
using rt::framework::TBasicClient;
using rt::framework::TExtQuery;
using rt::framework::TFieldType;
using rt::framework::TPSQLConnection;
using rt::framework::TTableDef;

// Each run starts from kRows rooms and makes kChanges edits, kChanges inserts and kChanges
// deletes, so one iteration counts 10 000 + 3 × 1 000 = 13 000 items in SetItemsProcessed.
constexpr int kRows = 10000;
constexpr int kChanges = 1000;

// The seeded database, built once in original and copied over work before every iteration, so each
// run of either benchmark meets the same 10 000 rows; the folder goes when the static object is
// destroyed at exit.
struct Files {
  std::string folder;
  std::string original;
  std::string work;

  Files() {
    char pattern[] = "/tmp/rt_client_apply_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    original = folder + "/original.db";
    work = folder + "/hotel.db";
    sqlite3* db = nullptr;
    sqlite3_open(original.c_str(), &db);
    sqlite3_exec(db,
                 // The journal the library's connections use, for both sides.
                 "PRAGMA journal_mode = WAL;"
                 "CREATE TABLE Rooms (Id INTEGER PRIMARY KEY AUTOINCREMENT, Number VARCHAR(10) NOT NULL, "
                 "Beds INT, Note VARCHAR(50));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rooms (Number, Beds, Note) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (int i = 1; i <= kRows; ++i) {
      const std::string number = std::to_string(1000 + i);
      // SQLITE_TRANSIENT because number is destroyed at the end of each loop pass; the literal
      // note can stay SQLITE_STATIC.
      sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, i % 4 + 1);
      sqlite3_bind_text(insert, 3, "sea view", -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // overwrite_existing is needed because the previous iteration leaves its changed work file
  // behind.
  void Fresh() const { std::filesystem::copy_file(original, work, std::filesystem::copy_options::overwrite_existing); }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The Rooms columns for the framework, listed in name order rather than in the table's column
// order, with Id as the auto-increment field.
void AddRooms(TTableDef& def) {
  def.SetTableName(u"Rooms");
  def.Add(u"Beds", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Id", TFieldType::ftAutoInc, 4, false, false, true, 1, 0, u"", u"", u"", u"");
  def.Add(u"Note", TFieldType::ftString, 50, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Number", TFieldType::ftString, 10, true, true, false, 0, 0, u"", u"", u"", u"");
}

// Only the client work is timed: opening the rows, the edits, appends and deletes, and the apply.
// Copying the file, connecting and tearing down fall inside PauseTiming and ResumeTiming.
void BM_ClientDataSetApply(benchmark::State& st) {
  const Files& files = TheFiles();
  TTableDef def;
  AddRooms(def);
  for (auto _ : st) {
    st.PauseTiming();
    files.Fresh();
    auto state = std::make_unique<TPSQLConnection>();
    rt::framework::TNameValueList params;
    params.Add(rt::String(rt::framework::kParamDriver) + u"=sqlite");
    params.Add(u"Database=" + rt::FromUtf8(files.work));
    state->SetupConnection(u"1", params, false, 2000);
    state->SetConnected(true);
    // The query keeps the raw pointer from state.get(), so the connection must outlive it.
    auto query = std::make_unique<TExtQuery>(nullptr, state.get());
    st.ResumeTiming();

    query->SetTableDef(&def);
    TBasicClient& client = query->Client();
    client.Open();
    // Record numbers 1 to 1 000 are the first 1 000 rows, each with Beds raised by one from its
    // current value, the same rows and values the SQLite side updates.
    for (int i = 1; i <= kChanges; ++i) {
      client.SetRecNo(i);
      client.Edit();
      client.SetFieldValue(u"Beds", Value::Integer(client.FieldValue(u"Beds").AsInteger() + 1));
      client.Post();
    }
    // The appended rooms get Numbers "50000" to "50999" and two beds, no Note and no Id, matching
    // the SQLite insert.
    for (int i = 0; i < kChanges; ++i) {
      client.Append();
      client.SetFieldValue(u"Number", Value::Text(rt::FromAscii(std::to_string(50000 + i))));
      client.SetFieldValue(u"Beds", Value::Integer(2));
      client.Post();
    }
    // The cursor is placed on record 2 001 and Delete is called 1 000 times there; the SQLite side
    // deletes the rows at indexes 2 000 to 2 999 of its snapshot, Ids 2 001 to 3 000.
    client.SetRecNo(2 * kChanges + 1);
    for (int i = 0; i < kChanges; ++i) client.Delete();
    // A non-zero result from ApplyUpdates marks the benchmark as failed instead of reporting a
    // time.
    if (client.ApplyUpdates(0) != 0) st.SkipWithError("the apply failed");

    st.PauseTiming();
    // The query goes before the connection it points to; both are released outside the timed part.
    query.reset();
    state.reset();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * (kRows + 3 * kChanges));
}
BENCHMARK(BM_ClientDataSetApply)->Unit(benchmark::kMillisecond)->UseRealTime();

// One row of the in-memory copy that stands for the client dataset.
struct RoomRow {
  std::int64_t id;
  std::string number;
  std::int64_t beds;
  std::string note;
};

void BM_SqliteApply(benchmark::State& st) {
  const Files& files = TheFiles();
  for (auto _ : st) {
    st.PauseTiming();
    files.Fresh();
    sqlite3* db = nullptr;
    // NOMUTEX, since a single thread uses the handle.
    sqlite3_open_v2(files.work.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    st.ResumeTiming();

    std::vector<RoomRow> rows;
    sqlite3_stmt* select = nullptr;
    // ORDER BY Id makes rows[i] the row with Id i + 1 on the fresh copy, so the indexes below pick
    // the same rows as the client's record numbers.
    sqlite3_prepare_v2(db, "SELECT Id, Number, Beds, Note FROM Rooms ORDER BY Id", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
      rows.push_back({sqlite3_column_int64(select, 0), reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                      sqlite3_column_int64(select, 2), reinterpret_cast<const char*>(sqlite3_column_text(select, 3))});
    }
    sqlite3_finalize(select);
    // All three kinds of change go in one transaction, so the COMMIT is the only point where they
    // reach the file, as one apply does.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Rooms SET Beds = ?1 WHERE Id = ?2", -1, &update, nullptr);
    for (int i = 0; i < kChanges; ++i) {
      // The new bed count comes from the in-memory copy, as the client reads it from its own
      // record.
      sqlite3_bind_int64(update, 1, rows[static_cast<std::size_t>(i)].beds + 1);
      sqlite3_bind_int64(update, 2, rows[static_cast<std::size_t>(i)].id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rooms (Number, Beds) VALUES (?1, ?2)", -1, &insert, nullptr);
    for (int i = 0; i < kChanges; ++i) {
      const std::string number = std::to_string(50000 + i);
      sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, 2);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM Rooms WHERE Id = ?1", -1, &remove, nullptr);
    for (int i = 0; i < kChanges; ++i) {
      // The Ids come from the snapshot taken before the inserts, so the deleted rows are always
      // original ones, 2 001 to 3 000.
      sqlite3_bind_int64(remove, 1, rows[static_cast<std::size_t>(2 * kChanges + i)].id);
      sqlite3_step(remove);
      sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) st.SkipWithError("the commit failed");
    // Keeps the read-in rows from being dropped as unused, so reading them stays part of the
    // measured work.
    benchmark::DoNotOptimize(rows.data());

    st.PauseTiming();
    sqlite3_close(db);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * (kRows + 3 * kChanges));
}
BENCHMARK(BM_SqliteApply)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The library's main runs both benchmarks; Files is built on first use inside the first benchmark.
BENCHMARK_MAIN();
