#include "db/dialect/catalogue.h"

#include <algorithm>
#include <array>
#include <string>

#include "db/dialect/session.h"
#include "db/error.h"
#include "platform/env.h"
#include "tools/ascii_case.h"

namespace rt::db::dialect {
namespace {

// Marks an absent index: no earlier significant token, or an empty part of a dotted name.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
using Tokens = std::vector<Token>;

// A view answered here: the upper-case name a statement uses, the TEMP table standing for it, and
// the bit reported when it is named.
struct View {
  StringView name;
  StringView table;
  CatalogueView bit;
};

// The TEMP tables are the connection's own: no other connection sees them,
// and no table of the hotel's database is called so.
constexpr std::array<View, 4> kViews = {{
    {u"SYSOBJECTS", u"rt_sysobjects", kCatalogueObjects},
    {u"SYSCOLUMNS", u"rt_syscolumns", kCatalogueColumns},
    {u"SYSPROCESSES", u"rt_sysprocesses", kCatalogueProcesses},
    {u"SYSDATABASES", u"rt_sysdatabases", kCatalogueDatabases},
}};

// The server's other compatibility views: a statement naming one would
// otherwise fail with SQLite's "no such table", far from the reason.
constexpr std::array<StringView, 31> kUnansweredViews = {
    u"SYSINDEXES",          u"SYSINDEXKEYS",  u"SYSCOMMENTS",     u"SYSCONSTRAINTS",
    u"SYSDEPENDS",          u"SYSFILEGROUPS", u"SYSFILES",        u"SYSFOREIGNKEYS",
    u"SYSFULLTEXTCATALOGS", u"SYSMEMBERS",    u"SYSPERMISSIONS",  u"SYSPROTECTS",
    u"SYSREFERENCES",       u"SYSTYPES",      u"SYSUSERS",        u"SYSLOGINS",
    u"SYSLOCKINFO",         u"SYSLOCKS",      u"SYSCONFIGURES",   u"SYSCURCONFIGS",
    u"SYSSERVERS",          u"SYSLANGUAGES",  u"SYSCHARSETS",     u"SYSMESSAGES",
    u"SYSALTFILES",         u"SYSDEVICES",    u"SYSCACHEOBJECTS", u"SYSPERFINFO",
    u"SYSREMOTELOGINS",     u"SYSOLEDBUSERS", u"SYSXLOGINS"};

[[noreturn]] void Refuse(StringView tsql, const std::string& why) {
  throw DbError("The embedded database cannot run this statement (" + why + "): " + ToUtf8(tsql));
}

bool IsName(const Token& token) { return token.kind == TokenKind::kWord || token.kind == TokenKind::kQuotedName; }

// A quoted name loses its first and last characters, the quoting, before upper-casing, so
// "[sysobjects]" gives "SYSOBJECTS"; a word is upper-cased as it stands.
String NameOf(const Token& token) {
  if (token.kind == TokenKind::kQuotedName && token.text.size() >= 2)
    return tools::UpperAscii(StringView(token.text).substr(1, token.text.size() - 2));
  return tools::UpperAscii(token.text);
}

// Callers pass names already upper-cased by NameOf, so exact comparison ignores the case the
// statement used.
bool IsDatabaseName(const String& upper) {
  return upper == u"MASTER" || upper == u"TEMPDB" || upper == u"MSDB" || upper == u"MODEL";
}

bool IsSchemaName(const String& upper) { return upper == u"DBO" || upper == u"SYS" || upper == u"INFORMATION_SCHEMA"; }

const View* AnsweredView(const String& upper) {
  for (const View& view : kViews)
    if (view.name == upper) return &view;
  return nullptr;
}

// Index of the nearest token before i that is not trivia, or kNone when there is none.
std::size_t PrevSig(const Tokens& t, std::size_t i) {
  for (std::size_t j = i; j-- > 0;)
    if (!t[j].IsTrivia()) return j;
  return kNone;
}

// One dotted name written without blanks: "master..sysprocesses.dbid" is
// the parts "MASTER", "", "SYSPROCESSES", "DBID".
struct DottedName {
  std::vector<String> parts;
  std::vector<std::size_t> tokens;  // the token of each part; kNone for an empty one
};

// Reads from the name at i while dots follow. A dot right after another dot adds an empty part and
// is consumed on the next pass, and a dot before anything else ends the name.
// "master..sysprocesses" gives MASTER, "", SYSPROCESSES.
DottedName ReadDottedName(const Tokens& t, std::size_t i) {
  DottedName name;
  name.parts.push_back(NameOf(t[i]));
  name.tokens.push_back(i);
  std::size_t j = i + 1;
  while (j < t.size() && t[j].IsSymbol(u".")) {
    ++j;
    if (j < t.size() && IsName(t[j])) {
      name.parts.push_back(NameOf(t[j]));
      name.tokens.push_back(j);
      ++j;
    } else if (j < t.size() && t[j].IsSymbol(u".")) {
      name.parts.emplace_back();
      name.tokens.push_back(kNone);
    } else {
      break;
    }
  }
  return name;
}

}  // namespace

std::uint8_t RewriteCatalogueNames(StringView tsql, Tokens& t) {
  std::uint8_t views = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!IsName(t[i])) continue;
    // A name right after a dot belongs to a dotted name that began earlier and was handled there.
    if (i > 0 && t[i - 1].IsSymbol(u".")) continue;  // read with the name it belongs to
    const std::size_t prev = PrevSig(t, i);
    // Trivia between AS and the name is skipped, so a spaced-out alias still counts as one.
    if (prev != kNone && t[prev].IsWord(u"AS")) continue;  // a column's alias
    const DottedName name = ReadDottedName(t, i);
    const std::size_t n = name.parts.size();
    std::size_t object = 0;
    String database;
    String schema;
    // With three or more parts, a known database first or an empty second part means
    // database.schema.object: "master.dbo.sysdatabases" gives MASTER, DBO, SYSDATABASES.
    // "dbo.sysobjects.name" takes the next branch (object SYSOBJECTS), and "t.col" keeps object 0,
    // T.
    if (n >= 3 && (IsDatabaseName(name.parts[0]) || name.parts[1].empty())) {
      database = name.parts[0];
      if (name.parts[1].empty() || IsSchemaName(name.parts[1])) schema = name.parts[1];
      object = 2;
    } else if (n >= 2 && IsSchemaName(name.parts[0])) {
      schema = name.parts[0];
      object = 1;
    }
    const String& objectName = name.parts[object];
    // An empty object part, as in "master...x", leaves nothing to answer or refuse.
    if (objectName.empty()) continue;
    if (const View* view = AnsweredView(objectName)) {
      const std::size_t last = name.tokens[object];
      // The prefix and object become one word and what follows the object stays, so
      // "master..sysprocesses.dbid" becomes "rt_sysprocesses.dbid"; the loop resumes after that
      // word.
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(last + 1));
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), Token{TokenKind::kWord, String(view->table)});
      views |= view->bit;
      continue;
    }
    const bool unanswered =
        std::find(kUnansweredViews.begin(), kUnansweredViews.end(), objectName) != kUnansweredViews.end();
    // A database prefix, the SYS or INFORMATION_SCHEMA schema, or a listed view is refused; an
    // ordinary table, bare or under dbo, passes untouched.
    if (!database.empty() || schema == u"SYS" || schema == u"INFORMATION_SCHEMA" || unanswered) {
      String written;
      // The quoted text runs from the first part through the object's token, spelled as the
      // statement wrote it.
      const std::size_t end = name.tokens[object] == kNone ? i + 1 : name.tokens[object] + 1;
      for (std::size_t k = i; k < end; ++k) written += t[k].text;
      Refuse(tsql, "the server catalogue " + ToUtf8(written) + " is not known here");
    }
  }
  return views;
}

namespace {

// Runs SQLite text with positional values and drops the result.
void Run(SqliteRunner& runner, StringView sql, const std::vector<Value>& values = {}) { runner.RunSqlite(sql, values); }

// The file name of the host program, as the server shows a client's program.
String ProgramName() {
  // The part after the last slash or backslash, or the whole path without one: "/opt/app/hotel"
  // gives "hotel".
  const String path = platform::CurrentEnv().MainModulePath();
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

void FillObjects(SqliteRunner& runner, const CatalogueSnapshot& snapshot) {
  // xtype and type compare as the server's blank-padded CHAR(2) does.
  Run(runner,
      u"CREATE TEMP TABLE IF NOT EXISTS rt_sysobjects (name NVARCHAR(128) COLLATE NOCASE, id INTEGER, "
      u"xtype CHAR(2) COLLATE RTRIM, type CHAR(2) COLLATE RTRIM, uid SMALLINT, parent_obj INTEGER)");
  // The TEMP table outlives the statement, so it is created once and emptied here; each fill shows
  // the schema as it stands now.
  Run(runner, u"DELETE FROM temp.rt_sysobjects");
  // A schema object's id is its row in sqlite_master, so that the columns'
  // ids, filled apart, match; indexes are no objects on the server.
  Run(runner,
      u"INSERT INTO temp.rt_sysobjects (name, id, xtype, type, uid, parent_obj) "
      u"SELECT name, r, code, code, 1, parent FROM (SELECT s.name AS name, s.rowid AS r, "
      u"CASE s.type WHEN 'view' THEN 'V' WHEN 'trigger' THEN 'TR' "
      u"ELSE CASE WHEN substr(s.name, 1, 7) = 'sqlite_' THEN 'S' ELSE 'U' END END AS code, "
      u"CASE WHEN s.type = 'trigger' THEN IFNULL((SELECT t.rowid FROM main.sqlite_master t "
      u"WHERE t.name = s.tbl_name AND t.type IN ('table', 'view')), 0) ELSE 0 END AS parent "
      u"FROM main.sqlite_master s WHERE s.type IN ('table', 'view', 'trigger'))");
  // Procedures take their ids from the snapshot, with type P and no parent.
  for (const CatalogueProcedure& procedure : snapshot.procedures) {
    Run(runner,
        u"INSERT INTO temp.rt_sysobjects (name, id, xtype, type, uid, parent_obj) VALUES (?1, ?2, 'P', 'P', 1, 0)",
        {Value::Text(procedure.name), Value::Integer(procedure.id)});
  }
}

void FillColumns(SqliteRunner& runner, const CatalogueSnapshot& snapshot) {
  Run(runner,
      u"CREATE TEMP TABLE IF NOT EXISTS rt_syscolumns (name NVARCHAR(128) COLLATE NOCASE, id INTEGER, "
      u"colid SMALLINT, isoutparam INTEGER)");
  Run(runner, u"DELETE FROM temp.rt_syscolumns");
  // Column ids are 1-based (cid + 1), and each column carries its table's sqlite_master rowid, the
  // id rt_sysobjects gives that table.
  Run(runner,
      u"INSERT INTO temp.rt_syscolumns (name, id, colid, isoutparam) "
      u"SELECT p.name, s.rowid, p.cid + 1, 0 FROM main.sqlite_master s, pragma_table_info(s.name, 'main') p "
      u"WHERE s.type IN ('table', 'view')");
  for (const CatalogueProcedure& procedure : snapshot.procedures) {
    // Parameters are numbered from 1 in registration order; isoutparam is 1 for each one the
    // snapshot marks as output.
    std::int64_t colid = 0;
    for (const CatalogueProcedure::Parameter& parameter : procedure.parameters) {
      Run(runner, u"INSERT INTO temp.rt_syscolumns (name, id, colid, isoutparam) VALUES (?1, ?2, ?3, ?4)",
          {Value::Text(parameter.name), Value::Integer(procedure.id), Value::Integer(++colid),
           Value::Integer(parameter.output ? 1 : 0)});
    }
  }
}

void FillProcesses(SqliteRunner& runner, const CatalogueSnapshot& snapshot) {
  Run(runner,
      u"CREATE TEMP TABLE IF NOT EXISTS rt_sysprocesses (spid SMALLINT, kpid SMALLINT, blocked SMALLINT, "
      u"dbid SMALLINT, status NCHAR(30), hostname NCHAR(128), program_name NCHAR(128), hostprocess NCHAR(10), "
      u"cmd NCHAR(16), loginame NCHAR(128))");
  Run(runner, u"DELETE FROM temp.rt_sysprocesses");
  // Host, program and host process are read once and repeated in every row.
  platform::Env& env = platform::CurrentEnv();
  const Value program = Value::Text(ProgramName());
  const Value host = Value::Text(env.ComputerName());
  const Value hostProcess = Value::Text(FromAscii(std::to_string(env.ProcessId())));
  for (const CatalogueProcess& process : snapshot.processes) {
    // Nobody waits for a lock held by another session here: SQLite's
    // writers wait in their own call and fail with the lock time-out.
    Run(runner,
        u"INSERT INTO temp.rt_sysprocesses (spid, kpid, blocked, dbid, status, hostname, program_name, "
        u"hostprocess, cmd, loginame) VALUES (?1, 0, 0, ?2, 'sleeping', ?3, ?4, ?5, 'AWAITING COMMAND', '')",
        {Value::Integer(process.spid), Value::Integer(process.dbid), host, program, hostProcess});
  }
}

void FillDatabases(SqliteRunner& runner, const CatalogueSnapshot& snapshot) {
  Run(runner, u"CREATE TEMP TABLE IF NOT EXISTS rt_sysdatabases (name NVARCHAR(128) COLLATE NOCASE, dbid SMALLINT)");
  Run(runner, u"DELETE FROM temp.rt_sysdatabases");
  // One row per snapshot database; the name column compares without case.
  for (const CatalogueDatabase& database : snapshot.databases) {
    Run(runner, u"INSERT INTO temp.rt_sysdatabases (name, dbid) VALUES (?1, ?2)",
        {Value::Text(database.name), Value::Integer(database.dbid)});
  }
}

}  // namespace

// Only tables whose bits are set are touched; views 0 runs nothing.
void FillCatalogue(SqliteRunner& runner, std::uint8_t views, const CatalogueSnapshot& snapshot) {
  if ((views & kCatalogueObjects) != 0) FillObjects(runner, snapshot);
  if ((views & kCatalogueColumns) != 0) FillColumns(runner, snapshot);
  if ((views & kCatalogueProcesses) != 0) FillProcesses(runner, snapshot);
  if ((views & kCatalogueDatabases) != 0) FillDatabases(runner, snapshot);
}

}  // namespace rt::db::dialect
