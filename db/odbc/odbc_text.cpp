// The ODBC driver's text work: the driver's name, the connection string,
// the procedure call and the masking of secrets.
// No ODBC call here, so all of it runs without a driver.

#include <mutex>
#include <string>

#include "db/odbc/odbc_connection.h"

#include "platform/secrets.h"
#include "tools/ascii_case.h"

namespace rt::db::odbc {
namespace {

String Decimal(int n) {
  const std::string digits = std::to_string(n);
  return String(digits.begin(), digits.end());
}

String ParamOr(const ConnectionParams& params, StringView name, StringView fallback) {
  auto value = params.Get(name);
  return value ? *value : String(fallback);
}

void AddAttribute(String& text, StringView key, StringView value) {
  if (!text.empty()) text += u';';
  text += key;
  text += u'=';
  text += ConnectionStringValue(value);
}

}  // namespace

String SqlServerDriverFromRegistry(platform::Env& env) {
  for (int version = 10; version <= 20; ++version) {
    const String number = Decimal(version) + u".0";
    if (env.LocalMachineKeyExists(u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client " + number)) {
      return u"SQL Server Native Client " + number;
    }
  }
  const String driver18 = u"ODBC Driver 18 for SQL Server";
  const String driver17 = u"ODBC Driver 17 for SQL Server";
  const String odbcinst = u"SOFTWARE\\ODBC\\ODBCINST.INI\\";
  if (!env.LocalMachineKeyExists(odbcinst + driver18) && env.LocalMachineKeyExists(odbcinst + driver17)) {
    return driver17;
  }
  // Also when neither is registered: the driver manager's error then names
  // the driver to install.
  return driver18;
}

namespace {

std::mutex g_chosenDriverMutex;
// Under the mutex. A plain pointer: the framework forgets it while the
// library's statics are destroyed, and it must still be there then.
String* g_chosenDriver = nullptr;

String LookUpSqlServerDriver(platform::Env& env) {
#if defined(_WIN32)
  return SqlServerDriverFromRegistry(env);
#else
  (void)env;
  return u"FreeTDS";
#endif
}

}  // namespace

String DefaultSqlServerDriver(platform::Env& env) {
  {
    const std::lock_guard<std::mutex> lock(g_chosenDriverMutex);
    if (g_chosenDriver != nullptr) return *g_chosenDriver;
  }
  return LookUpSqlServerDriver(env);
}

void ChooseSqlServerDriver(platform::Env& env) {
  String driver = LookUpSqlServerDriver(env);
  const std::lock_guard<std::mutex> lock(g_chosenDriverMutex);
  delete g_chosenDriver;
  g_chosenDriver = new String(std::move(driver));
}

void ForgetSqlServerDriver() {
  const std::lock_guard<std::mutex> lock(g_chosenDriverMutex);
  delete g_chosenDriver;
  g_chosenDriver = nullptr;
}

bool UsesSqliteDialect(const ConnectionParams& params) {
  auto dialect = params.Get(u"Dialect");
  return dialect && tools::SameText(*dialect, u"sqlite");
}

String ConnectionStringValue(StringView value) {
  bool plain = value.empty() || (value.front() != u' ' && value.back() != u' ');
  for (char16_t c : value) {
    if (c == u';' || c == u'{' || c == u'}') plain = false;
  }
  if (plain) return String(value);
  String braced = u"{";
  for (char16_t c : value) {
    braced += c;
    if (c == u'}') braced += u'}';
  }
  braced += u'}';
  return braced;
}

String BuildConnectionString(const ConnectionParams& params, StringView sqlServerDriver) {
  String text;
  auto add = [&](StringView key, StringView name) {
    if (auto value = params.Get(name)) AddAttribute(text, key, *value);
  };
  // The driver's name is always braced: names such as "SQL Server Native
  // Client 11.0" hold blanks and dots.
  auto addDriver = [&](StringView driver) {
    String braced = ConnectionStringValue(driver);
    if (braced.empty() || braced.front() != u'{') braced = u"{" + braced + u"}";
    text += u"DRIVER=" + braced;
  };
  if (UsesSqliteDialect(params)) {
    addDriver(ParamOr(params, u"OdbcDriver", u"SQLite3"));
    add(u"Database", u"Database");
    // The driver's own lock wait as short as it goes: the connection waits
    // for locks itself, as long as the session's lock time-out says.
    text += u";Timeout=1";
    return text;
  }
  addDriver(ParamOr(params, u"OdbcDriver", sqlServerDriver));
  add(u"SERVER", u"HostName");
  add(u"DATABASE", u"Database");
  add(u"UID", u"User_Name");
  add(u"PWD", u"Password");
  return text;
}

String ProcedureCallText(StringView name, std::size_t argumentCount) {
  String text = u"{? = call ";
  text += name;
  text += u'(';
  for (std::size_t i = 0; i < argumentCount; ++i) text += i == 0 ? u"?" : u", ?";
  text += u")}";
  return text;
}

String MaskSecrets(StringView message, StringView password) {
  std::vector<String> secrets;
  if (!password.empty()) secrets.emplace_back(password);
  return platform::MaskSecretText(message, secrets, u"***");
}

}  // namespace rt::db::odbc
