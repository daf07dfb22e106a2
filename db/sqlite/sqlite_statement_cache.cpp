#include "db/sqlite/sqlite_statement_cache.h"

#include <sqlite3.h>

#include <utility>

namespace rt::db::sqlite {

LeasedStatement::LeasedStatement(LeasedStatement&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cached_(std::exchange(other.cached_, false)) {}

LeasedStatement& LeasedStatement::operator=(LeasedStatement&& other) noexcept {
  if (this != &other) {
    Release();
    cache_ = std::exchange(other.cache_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    cached_ = std::exchange(other.cached_, false);
  }
  return *this;
}

void LeasedStatement::Release() noexcept {
  if (stmt_ == nullptr) return;
  // A statement left unreset would keep its read transaction open.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (cached_) {
    cache_->GiveBack(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  cache_ = nullptr;
  cached_ = false;
}

LeasedStatement StatementCache::Find(std::string_view text) {
  const auto found = entries_.find(text);
  if (found == entries_.end() || found->second.inUse) return {};
  found->second.inUse = true;
  return LeasedStatement(this, found->second.stmt, true);
}

LeasedStatement StatementCache::Adopt(std::string_view text, sqlite3_stmt* stmt, bool wholeText) {
  if (!wholeText || entries_.size() >= kCapacity) return LeasedStatement(this, stmt, false);
  const auto [at, added] = entries_.try_emplace(std::string(text), Entry{stmt, true});
  // The text is kept already and in use (a statement run while it runs).
  if (!added) return LeasedStatement(this, stmt, false);
  return LeasedStatement(this, at->second.stmt, true);
}

void StatementCache::GiveBack(sqlite3_stmt* stmt) noexcept {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.stmt != stmt) continue;
    it->second.inUse = false;
    return;
  }
  // Cleared while in use: it is no longer kept.
  sqlite3_finalize(stmt);
}

void StatementCache::Clear() noexcept {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.inUse) {
      // Its lease finalizes it; the entry goes so that GiveBack does not find it.
      it = entries_.erase(it);
      continue;
    }
    sqlite3_finalize(it->second.stmt);
    it = entries_.erase(it);
  }
}

}  // namespace rt::db::sqlite
