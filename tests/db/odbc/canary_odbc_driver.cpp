// An ODBC driver for the secret-masking tests, loaded by unixODBC by its
// path ("DRIVER=/path/lib.so"). It does as little as the library's ODBC
// connection needs, and every error it reports echoes the password it was
// given, in each form a careless driver shows one: the connection text as it
// came, the password braced, with its "}" doubled, as it is, under "PWD=",
// "Password=", "PassWord =" and labels of its own.
//
// The connection text's DATABASE says how it behaves:
//   "refuse"  the connect fails (SQLSTATE 08001, a refused link);
//   "accept"  the connect succeeds, and so does every "SET ..." statement
//             (the session defaults); every other statement fails (42000);
//   "lost"    as "accept", but statements fail as on a lost link (08S01).

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;

struct Diagnostic {
  Text state;
  SQLINTEGER native;
  Text message;
};

struct Object {
  SQLSMALLINT type = 0;
  Object* connection = nullptr;  // a statement's connection
  std::vector<Diagnostic> diagnostics;
  // Connections only.
  Text connectionText, password, database;
};

Object* Get(SQLHANDLE handle) { return static_cast<Object*>(handle); }

Text FromWide(const SQLWCHAR* text, SQLINTEGER length) {
  if (text == nullptr) return {};
  if (length == SQL_NTS) {
    length = 0;
    while (text[length] != 0) ++length;
  }
  return Text(text, text + length);
}

Text Upper(Text text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

Text Trimmed(const Text& text) {
  const std::size_t begin = text.find_first_not_of(u' ');
  if (begin == Text::npos) return {};
  return text.substr(begin, text.find_last_not_of(u' ') - begin + 1);
}

// The value of an attribute of a connection text, braces and escapes undone.
Text Attribute(const Text& text, const Text& wanted) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t eq = text.find(u'=', at);
    if (eq == Text::npos) break;
    const Text key = Upper(Trimmed(text.substr(at, eq - at)));
    Text value;
    std::size_t i = eq + 1;
    if (i < text.size() && text[i] == u'{') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == u'}') {
          if (i + 1 < text.size() && text[i + 1] == u'}') {
            value += u'}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += text[i];
      }
      while (i < text.size() && text[i] != u';') ++i;
    } else {
      while (i < text.size() && text[i] != u';') value += text[i++];
    }
    if (key == wanted) return value;
    at = i + 1;
  }
  return {};
}

Text Doubled(const Text& value) {
  Text doubled;
  for (char16_t c : value) {
    doubled += c;
    if (c == u'}') doubled += u'}';
  }
  return doubled;
}

Text Braced(const Text& value) { return u"{" + Doubled(value) + u"}"; }

// The records of a failure, each echoing the password another way.
std::vector<Diagnostic> Echoes(const Object& connection, const Text& state, const Text& what) {
  const Text& p = connection.password;
  const Text tag = u"[Canary][Driver]";
  return {
      {state, 18456, tag + what + u" with the connection text " + connection.connectionText},
      {state, 0, tag + u"Password=" + Braced(p)},
      {state, 0, tag + u"PassWord = " + Braced(p) + u"; try again"},
      {state, 0, tag + u"PWD=" + Doubled(p)},
      {state, 0, tag + u"pwd=" + p},
      {state, 0, tag + u"Login failed for user 'night', password " + p + u" rejected"},
      {state, 0, tag + u"Credential " + Braced(p) + u" or " + Doubled(p) + u" refused"},
  };
}

SQLRETURN Fail(Object* object, std::vector<Diagnostic> diagnostics) {
  object->diagnostics = std::move(diagnostics);
  return SQL_ERROR;
}

// Copies text into a buffer of `room` characters, cut to fit with its terminator.
void CopyOut(const Text& text, SQLWCHAR* buffer, std::size_t room) {
  if (buffer == nullptr || room == 0) return;
  const std::size_t count = std::min(text.size(), room - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), buffer);
  buffer[count] = 0;
}

bool IsSetStatement(const Text& sql) {
  std::size_t at = 0;
  // The library's statements open with a comment naming their sender.
  if (sql.compare(0, 2, u"/*") == 0) {
    const std::size_t end = sql.find(u"*/");
    at = end == Text::npos ? sql.size() : end + 2;
  }
  while (at < sql.size() && sql[at] == u' ') ++at;
  return Upper(sql.substr(at, 4)) == u"SET ";
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  if (output == nullptr) return SQL_ERROR;
  auto* object = new Object();
  object->type = type;
  if (type == SQL_HANDLE_STMT) object->connection = Get(input);
  *output = object;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle) {
  delete Get(handle);
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length) {
  if (value != nullptr) *static_cast<SQLUINTEGER*>(value) = SQL_OV_ODBC3;
  if (length != nullptr) *length = sizeof(SQLUINTEGER);
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC handle, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
  Get(handle)->diagnostics.clear();
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
  return SQLSetConnectAttrW(handle, attribute, value, length);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC handle, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outRoom, SQLSMALLINT* outLength, SQLUSMALLINT) {
  Object* connection = Get(handle);
  connection->diagnostics.clear();
  connection->connectionText = FromWide(in, inLength);
  connection->password = Attribute(connection->connectionText, u"PWD");
  connection->database = Attribute(connection->connectionText, u"DATABASE");
  // Some drivers hand back the completed text with the password in it.
  CopyOut(connection->connectionText, out, outRoom > 0 ? static_cast<std::size_t>(outRoom) : 0);
  if (outLength != nullptr) *outLength = static_cast<SQLSMALLINT>(connection->connectionText.size());
  if (connection->database == u"accept" || connection->database == u"lost") return SQL_SUCCESS;
  return Fail(connection, Echoes(*connection, u"08001", u"The server refused the login"));
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle) {
  Get(handle)->diagnostics.clear();
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT room,
                              SQLSMALLINT* length) {
  Object* connection = Get(handle);
  connection->diagnostics.clear();
  Text text;
  switch (type) {
    case SQL_DRIVER_ODBC_VER: text = u"03.80"; break;
    case SQL_DRIVER_NAME: text = u"canary"; break;
    case SQL_DBMS_NAME: text = u"Canary"; break;
    default: return Fail(connection, {{u"HY096", 0, u"[Canary][Driver]Information type out of range"}});
  }
  CopyOut(text, static_cast<SQLWCHAR*>(value), room > 0 ? static_cast<std::size_t>(room) / sizeof(SQLWCHAR) : 0);
  if (length != nullptr) *length = static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR));
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT room, SQLSMALLINT* length) {
  const Object* object = Get(handle);
  if (record < 1 || static_cast<std::size_t>(record) > object->diagnostics.size()) return SQL_NO_DATA;
  const Diagnostic& d = object->diagnostics[static_cast<std::size_t>(record - 1)];
  CopyOut(d.state, state, 6);
  if (native != nullptr) *native = d.native;
  CopyOut(d.message, message, room > 0 ? static_cast<std::size_t>(room) : 0);
  if (length != nullptr) *length = static_cast<SQLSMALLINT>(d.message.size());
  return room > 0 && d.message.size() < static_cast<std::size_t>(room) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                   SQLPOINTER value, SQLSMALLINT, SQLSMALLINT*) {
  const Object* object = Get(handle);
  if (record == 0 && field == SQL_DIAG_NUMBER && value != nullptr) {
    *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(object->diagnostics.size());
    return SQL_SUCCESS;
  }
  return SQL_ERROR;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT handle, SQLWCHAR* sql, SQLINTEGER length) {
  Object* statement = Get(handle);
  statement->diagnostics.clear();
  const Text text = FromWide(sql, length);
  if (IsSetStatement(text)) return SQL_SUCCESS;
  const Object& connection = *statement->connection;
  return Fail(statement,
              Echoes(connection, connection.database == u"lost" ? u"08S01" : u"42000", u"Cannot run " + text));
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT, SQLSMALLINT* count) {
  if (count != nullptr) *count = 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT, SQLLEN* count) {
  if (count != nullptr) *count = 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT) { return SQL_NO_DATA; }

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                   SQLPOINTER, SQLLEN, SQLLEN*) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLCancel(SQLHSTMT) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }

}  // extern "C"
