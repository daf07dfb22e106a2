#pragma once
// Prepared statements of one SQLite connection kept by their text, so that
// a statement the framework sends again and again (one item query per
// invoice, BEGIN and COMMIT per transaction) is compiled once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace rt::db::sqlite {

class StatementCache;

// A statement in use: reset, with its bindings cleared, when it goes, and
// kept for its text or finalized.
class LeasedStatement {
 public:
  LeasedStatement() = default;
  ~LeasedStatement() { Release(); }
  LeasedStatement(LeasedStatement&& other) noexcept;
  LeasedStatement& operator=(LeasedStatement&& other) noexcept;
  LeasedStatement(const LeasedStatement&) = delete;
  LeasedStatement& operator=(const LeasedStatement&) = delete;

  sqlite3_stmt* Get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  friend class StatementCache;
  LeasedStatement(StatementCache* cache, sqlite3_stmt* stmt, bool cached)
      : cache_(cache), stmt_(stmt), cached_(cached) {}
  void Release() noexcept;

  StatementCache* cache_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool cached_ = false;  // its entry is in the cache, marked in use
};

class StatementCache {
 public:
  // Texts beyond this many are compiled anew once the cache is full.
  static constexpr std::size_t kCapacity = 128;

  StatementCache() = default;
  ~StatementCache() { Clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The kept statement for exactly this text, when one is idle.
  LeasedStatement Find(std::string_view text);
  // A statement just prepared; kept when it is the whole text and there is
  // room, finalized after use otherwise.
  LeasedStatement Adopt(std::string_view text, sqlite3_stmt* stmt, bool wholeText);
  // Finalizes every idle statement (before the connection closes); one in
  // use is finalized when its lease ends.
  void Clear() noexcept;

 private:
  friend class LeasedStatement;
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  void GiveBack(sqlite3_stmt* stmt) noexcept;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Looked up by a view of the text: a lookup copies nothing.
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace rt::db::sqlite
