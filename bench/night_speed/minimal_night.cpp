/*
 * Keeps one read-only SQLite connection for the object's life and passes it, with the night and
 * the export folder, to the two minimal writers, so every run reuses that connection.
 */
#include "bench/night_speed/minimal_night.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "bench/night_speed/minimal_invoices.h"
#include "bench/night_speed/minimal_postings.h"

namespace night_speed {

MinimalNight::MinimalNight(const std::filesystem::path& database, const AnsiNight& night,
                           std::filesystem::path exportFolder)
    : night_(night), folder_(std::move(exportFolder)) {
  // sqlite3_open_v2 can return a handle even when it fails, so the message is read from it before
  // it is closed.
  if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    throw std::runtime_error(database.string() + ": " + reason);
  }
}

// db_ is closed only here.
MinimalNight::~MinimalNight() { sqlite3_close(db_); }

void MinimalNight::Postings() { WriteMinimalPostings(db_, night_, folder_); }

void MinimalNight::Invoices() { WriteMinimalInvoices(db_, night_, folder_); }

}  // namespace night_speed
