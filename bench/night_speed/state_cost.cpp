/*
 * Times the framework's reserved state with a transaction against plain SQLite BEGIN and COMMIT on
 * the same database. The constructor opens a read-write SQLite connection and then starts the pool
 * on the connection file, and the destructor undoes both. GetDrop and BeginCommit each repeat one
 * pair of calls, so a caller can time them in turn.
 */
#include "bench/night_speed/state_cost.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "framework/sessions/db_user.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "platform/text.h"

namespace night_speed {

namespace {

using rt::framework::TXState;

// Any result but SQLITE_OK becomes a runtime_error naming the statement and SQLite's message.
void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
  }
}

}  // namespace

StateCost::StateCost(const std::filesystem::path& connectionFile, const std::filesystem::path& database) {
  if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db_);
    // The message is copied first, since closing the handle frees it.
    sqlite3_close(db_);
    throw std::runtime_error(database.string() + ": " + reason);
  }
  rt::framework::TPoolableUnitController::Initialization();
  try {
    rt::framework::StateCollection()->Init(rt::framework::TPoolType::ptNormal, rt::FromUtf8(connectionFile.string()),
                                           u"");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the pool and the connection are ended
    // here before rethrowing.
    rt::framework::TPoolableUnitController::Finalization();
    sqlite3_close(db_);
    throw;
  }
}

StateCost::~StateCost() {
  // An exception is only reported, so the connection below is still closed.
  try {
    rt::framework::TPoolableUnitController::Finalization();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "night_speed_bench: the pool's end failed: %s\n", e.what());
  }
  sqlite3_close(db_);
}

void StateCost::GetDrop(int pairs) {
  for (int i = 0; i < pairs; ++i) {
    TXState& state = TXState::Get(u"NightSpeedBench", nullptr, true, true);
    TXState::Drop(&state, true);
  }
}

void StateCost::BeginCommit(int pairs) {
  for (int i = 0; i < pairs; ++i) {
    Exec(db_, "BEGIN");
    Exec(db_, "COMMIT");
  }
}

}  // namespace night_speed
