#pragma once
// Errors of the database-access layer. The message is the server's own text
// (the framework classifies failures by it), never the connection's
// parameters.

#include <stdexcept>
#include <string>

namespace rt::db {

class DbError : public std::runtime_error {
 public:
  // nativeCode: the server's error number where it has one (1222 lock
  // time-out, 1205 deadlock, ...), otherwise 0.
  DbError(const std::string& message, int nativeCode = 0) : std::runtime_error(message), nativeCode_(nativeCode) {}
  int NativeCode() const { return nativeCode_; }

 private:
  int nativeCode_;
};

// A value that cannot be read as the type asked for.
class ConversionError : public DbError {
 public:
  using DbError::DbError;
};

// The drivers raise their conditions with the texts SQL Server uses for them,
// so that a classification by message treats every driver alike.
inline constexpr const char* kLockTimeoutMessage = "Lock request time out period exceeded.";
inline constexpr const char* kDeadlockMessage =
    "Transaction was deadlocked on lock resources with another process and has been chosen as the deadlock victim. "
    "Rerun the transaction. (a deadlock was detected)";
inline constexpr const char* kNetworkErrorMessage = "General network error. Check your network documentation.";

}  // namespace rt::db
