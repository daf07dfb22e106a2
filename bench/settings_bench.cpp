// Reading a hotel setting on the embedded database: a cached read, and a cold
// read of a per-hotel setting (CacheClear first, which reads the shared
// settings list again, then the hotel's own value), each beside reading the
// same value directly with the SQLite C API (one prepared statement, stepped
// and finalized, per read). What separates the sides is the settings layer, its record classes,
// the pool's state and the dialect step; the row SQLite reads is the same.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench/installation_slot.h"
#include "db/connection.h"
#include "db/drivers.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/framework_units.h"
#include "framework/sessions/state_collection.h"
#include "schema/embedded_schema.h"

namespace {

using rt::framework::THotelSetupTX;
using rt::framework::TSetting;

// The hotel whose own value is read, and the value it holds.
constexpr int kHotelCustomer = 13;
constexpr char16_t kOwnStars[] = u"5";

struct Installation : rt::bench::BenchFolder {
  Installation() : BenchFolder("settings_bench") {
    {
      rt::db::ConnectionParams params;
      params.Set(u"Database", rt::FromUtf8(database));
      std::unique_ptr<rt::db::Connection> db = rt::db::CreateConnection(u"sqlite");
      db->CreateOrOpen(params);
      for (const rt::String& statement : rt::schema::EmbeddedSchemaStatements()) db->Execute(statement);
      for (const char16_t* sql : {
               u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
               u"MarkAsDeleted) VALUES (11, 7, 'Tarnholme', 1, 1, 0), (12, 7, 'Strand', 2, 0, 0), "
               u"(13, 7, 'Fjall', 3, 0, 0)",
               u"INSERT INTO System (SYSTEMDATE) VALUES ('2014-11-30')",
               u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue, LabelName, TextValue, UserGroup) "
               u"VALUES (1, 'HotelName', 'Tarnholme', 'Name', NULL, 2), (2, 'NoOfStars', '3', 'Stars', NULL, 3)",
               u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (1, '5')",
               u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) "
               u"VALUES (2, 13, 1)",
           })
        db->Execute(sql);
    }
    rt::framework::FrameworkUnits().Start();
    rt::framework::StateCollection()->Init(rt::framework::TPoolType::ptNormal, rt::FromUtf8(folder + "/UserId.Sys"),
                                           u"");
  }
  ~Installation() { rt::framework::FrameworkUnits().Stop(); }
};

Installation& Hotel() { return rt::bench::TheInstallation<Installation>(); }

void CheckStars(benchmark::State& st, const rt::String& stars) {
  if (stars != kOwnStars) st.SkipWithError("the hotel's own value was not read");
}

void BM_SettingCached(benchmark::State& st) {
  Hotel();
  THotelSetupTX::CacheClear();
  CheckStars(st, THotelSetupTX::Setting(TSetting::hsNoOfStars, kHotelCustomer));
  for (auto _ : st) benchmark::DoNotOptimize(THotelSetupTX::Setting(TSetting::hsNoOfStars, kHotelCustomer));
}
BENCHMARK(BM_SettingCached);

void BM_SettingColdPerHotel(benchmark::State& st) {
  Hotel();
  for (auto _ : st) {
    THotelSetupTX::CacheClear();
    rt::String stars = THotelSetupTX::Setting(TSetting::hsNoOfStars, kHotelCustomer);
    benchmark::DoNotOptimize(stars);
    if (stars != kOwnStars) {
      st.SkipWithError("the hotel's own value was not read");
      break;
    }
  }
}
BENCHMARK(BM_SettingColdPerHotel);

// The hotel's own value, read as the settings layer reads it, on a connection
// that stays open.
void BM_SqlitePerHotelValue(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Hotel().database.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::size_t chars = 0;
  for (auto _ : st) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT KeyValue FROM HotelSetupValue INNER JOIN HotelSetupValueXTab ON "
                       "PK_ValueNumber = FK_ValueNumber AND HotelSetupNumber = ?1 AND CustomerNumber = ?2",
                       -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, 2);
    sqlite3_bind_int(stmt, 2, kHotelCustomer);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text16(stmt, 0));
      chars += static_cast<std::size_t>(sqlite3_column_bytes16(stmt, 0)) / 2;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  if (chars != static_cast<std::size_t>(st.iterations())) st.SkipWithError("the hotel's own value was not read");
}
BENCHMARK(BM_SqlitePerHotelValue);

}  // namespace

int main(int argc, char** argv) { return rt::bench::RunBenchmarksThenEnd<Installation>(argc, argv); }
