/*
 * Builds a master-login value, the user name, a colon and the hash of the upper-cased password
 * read from one input line, and either prints it or stores it in the HotelSetup settings table.
 * Store checks that the file is an existing hotel database before opening it. It then updates the
 * row keyed by kMasterLoginKey, inserting it when no row was updated, all in one transaction that
 * is rolled back on any exception.
 */
#include "host/master_login.h"

#include <exception>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "db/connection.h"
#include "host/exit_status.h"
#include "host/hotel_database.h"
#include "platform/password_hash.h"

namespace rt::host {

namespace {

void Store(const std::filesystem::path& file, const std::string& value) {
  // Checked first because OpenHotelDatabase would create a missing file.
  CheckHotelDatabase(file);
  std::unique_ptr<db::Connection> connection = OpenHotelDatabase(file);
  const auto text = [](std::u16string name, const std::string& utf8) {
    return db::Param{std::move(name), db::FieldType::kText, db::ParamDirection::kInput,
                     db::Value::Text(FromUtf8(utf8))};
  };
  const std::vector<db::Param> params = {text(u"pSearchKey", kMasterLoginKey), text(u"pKeyValue", value)};
  connection->BeginTransaction(db::IsolationLevel::kReadCommitted);
  try {
    const db::StatementResult updated =
        connection->Execute(u"UPDATE HotelSetup SET KeyValue = :pKeyValue WHERE SEARCHKEY = :pSearchKey", params);
    // Zero rows updated means no row for the key yet, so it is inserted with the same parameters.
    if (updated.rowsAffected == 0)
      connection->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES (:pSearchKey, :pKeyValue)", params);
    connection->Commit();
  } catch (...) {
    connection->Rollback();
    throw;
  }
}

}  // namespace

int MasterLogin(const std::string& userName, std::istream& in, std::ostream& out, std::ostream& err,
                const std::optional<std::filesystem::path>& database) {
  // The value joins name and hash with ':', so the name may not hold one.
  if (userName.empty() || userName.find(':') != std::string::npos) {
    err << "nightaudit: the master user name must be given and hold no ':'\n";
    return kBadUsage;
  }
  std::string password;
  std::getline(in, password);
  // Only the first line is read, and a CRLF ending loses its '\r'.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    err << "nightaudit: no password on standard input\n";
    return kBadUsage;
  }
  // The library compares the password without letter case, through the hash
  // of its upper-case form; for letters beyond ASCII that form is the
  // library's own, so only ASCII passwords are taken here.
  for (char& c : password) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Zeroed before returning, as the password is after hashing below.
      password.assign(password.size(), '\0');
      err << "nightaudit: the master password must be ASCII (it is compared without letter case)\n";
      return kBadUsage;
    }
    // For example "Secret1" is hashed as "SECRET1".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::string value = userName + ":" + platform::HashPassword(password);
  password.assign(password.size(), '\0');
  // Without --database the value is printed, not stored.
  if (!database) {
    out << value << "\n";
    return 0;
  }
  try {
    Store(*database, value);
  } catch (const std::exception& e) {
    err << "nightaudit: the master login was not stored: " << e.what() << "\n";
    return kBadUsage;
  }
  out << "Master login for " << userName << " stored in " << database->string() << " (settings row " << kMasterLoginKey
      << ")\n";
  return 0;
}

}  // namespace rt::host
