/*
 * Keeps named connection parameters in a list that is searched front to back with ASCII letter
 * case ignored. Turns the lock time-out parameter into milliseconds, and gives the default
 * OpenProcedure, which always refuses.
 */
#include "db/connection.h"

#include <algorithm>
#include <climits>
#include <string>

#include "db/error.h"
#include "tools/ascii_case.h"

namespace rt::db {

// A name already present in any letter case gets the new value and keeps its place and its first
// spelling; a new name is appended.
void ConnectionParams::Set(StringView name, StringView value) {
  for (auto& [n, v] : items_) {
    if (tools::SameText(n, name)) {
      v = String(value);
      return;
    }
  }
  items_.emplace_back(String(name), String(value));
}

std::optional<String> ConnectionParams::Get(StringView name) const {
  for (const auto& [n, v] : items_)
    if (tools::SameText(n, name)) return v;
  return std::nullopt;
}

std::optional<int> LockTimeoutOf(const ConnectionParams& params) {
  const std::optional<String> value = params.Get(kLockTimeoutParam);
  if (!value) return std::nullopt;
  const std::string text = ToUtf8(*value);
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  long long ms = 0;
  const std::size_t digits = at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Clamping at each digit keeps ms * 10 far inside long long: "99999999999" gives INT_MAX.
    ms = std::min<long long>(ms * 10 + (text[at] - '0'), INT_MAX);
  }
  if (at == digits || at != text.size()) {
    // The value stays out of the message, as every parameter's does.
    throw DbError("The connection's LockTimeout parameter is not a whole number of milliseconds");
  }
  // "-0" gives 0; any other negative, however large, gives -1.
  if (negative) return ms == 0 ? 0 : -1;
  return static_cast<int>(ms);
}

StatementResult Connection::OpenProcedure(StringView name, std::vector<Param>& /*params*/) {
  throw DbError("The " + ToUtf8(DriverName()) + " driver cannot read the rows of stored procedure '" + ToUtf8(name) +
                "'");
}

}  // namespace rt::db
