#pragma once
// `nightaudit master-login NAME`: makes the installation's master login. The
// password comes from standard input (its first line), never from the
// command line, and is not kept. The settings value, "<name>:" and a salted
// PBKDF2-HMAC-SHA256 hash, is printed, or stored in the hotel settings row
// MasterLoginHash of a database file named with --database.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace rt::host {

// The settings row that holds the master login.
inline constexpr char kMasterLoginKey[] = "MasterLoginHash";

// Reads the password from `in` and prints or stores the value. Returns the
// process's exit status: 0, or kBadUsage for an empty name or password or a
// database that cannot take the row (the reason on `err`).
int MasterLogin(const std::string& userName, std::istream& in, std::ostream& out, std::ostream& err,
                const std::optional<std::filesystem::path>& database);

}  // namespace rt::host
