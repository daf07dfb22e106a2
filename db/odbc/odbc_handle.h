#pragma once
// ODBC handles, freed with their owner, and the little the ODBC calls need
// around them: whether a call succeeded, and the wide-character view of a
// String (every call the driver makes is the wide-character one).

#include <utility>

#include "db/odbc/odbc_api.h"
#include "platform/text.h"

namespace rt::db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16 code units");

inline const SQLWCHAR* W(const String& text) { return reinterpret_cast<const SQLWCHAR*>(text.c_str()); }
inline SQLWCHAR* W(String& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

inline constexpr SQLHANDLE kNoHandle = nullptr;

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// An ODBC handle, freed with its owner.
class Handle {
 public:
  Handle() = default;
  // Allocates a handle of the type under parent; throws DbError naming
  // `what` ("environment", "connection", "statement") when it cannot.
  Handle(SQLSMALLINT type, SQLHANDLE parent, const char* what);
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : type_(other.type_), handle_(std::exchange(other.handle_, kNoHandle)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
  }
  void Reset() noexcept {
    if (handle_ != kNoHandle) Odbc().SQLFreeHandle(type_, handle_);
    handle_ = kNoHandle;
  }
  SQLHANDLE Get() const { return handle_; }
  SQLSMALLINT Type() const { return type_; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = kNoHandle;
};

}  // namespace rt::db::odbc
