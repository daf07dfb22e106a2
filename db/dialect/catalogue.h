#pragma once
// The server's catalogue views on a SQLite database: sysobjects and
// syscolumns from SQLite's own schema and the registered procedures,
// master..sysprocesses and master..sysdatabases from the process's open
// sessions. Each view is a connection-local TEMP table that the session
// fills just before a statement that names it runs, so statements that do
// not name one pay nothing but a flag check.
//
// Two halves: the token step that finds the names in a statement (part of
// the pure dialect step) and the filling, which runs SQLite text on the
// session's runner.

#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "db/dialect/tokenizer.h"
#include "platform/text.h"

namespace rt::db::dialect {

class SqliteRunner;

// The views a statement names, as bits.
enum CatalogueView : std::uint8_t {
  kCatalogueObjects = 1,    // sysobjects
  kCatalogueColumns = 2,    // syscolumns
  kCatalogueProcesses = 4,  // master..sysprocesses
  kCatalogueDatabases = 8,  // master..sysdatabases
};

// Replaces every catalogue view the statement names ("sysobjects",
// "dbo.sysobjects", "sys.sysobjects", "master..sysprocesses",
// "master.dbo.sysdatabases", bracketed or not) by the TEMP table that answers
// it and gives the views named. A catalogue name that is not answered here
// (sys.objects, INFORMATION_SCHEMA.COLUMNS, sysindexes, master..anything
// else) is refused with a DbError that quotes the statement.
std::uint8_t RewriteCatalogueNames(StringView tsql, std::vector<Token>& tokens);

// What the session registries know, as the views list it.
struct CatalogueProcedure {
  String name;  // as registered, without "dbo." or brackets
  std::int64_t id = 0;
  struct Parameter {
    String name;  // with its "@"
    bool output = false;
  };
  std::vector<Parameter> parameters;
};

struct CatalogueProcess {
  std::int64_t spid = 0;
  std::int64_t dbid = 0;
};

struct CatalogueDatabase {
  String name;
  std::int64_t dbid = 0;
};

struct CatalogueSnapshot {
  std::vector<CatalogueProcedure> procedures;
  std::vector<CatalogueProcess> processes;
  std::vector<CatalogueDatabase> databases;
};

// Creates (when missing) and fills the TEMP tables of the views named.
// Throws DbError.
void FillCatalogue(SqliteRunner& runner, std::uint8_t views, const CatalogueSnapshot& snapshot);

}  // namespace rt::db::dialect
