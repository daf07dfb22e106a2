/*
 * Answers schema questions from the server's catalogue: whether a named object of a given kind
 * exists, and whether a table has a column. Both checks bind the names as text parameters on a
 * TExtSQLQuery that runs on the caller's state, then read the result set. Column answers go
 * through one process-wide cache keyed by the upper-cased pair. The unit controller creates and
 * frees that cache, and FieldExistsSQLCache makes it anew whenever it is missing, so a check also
 * works before the unit starts or after it stops.
 */
#include "framework/queries/schema/data_set_cl.h"

#include <utility>

#include "framework/queries/base_query.h"
#include "framework/util/text_case.h"

namespace rt::framework {

namespace {

// The process's column check cache: made at the unit's start, freed at its
// stop. A plain pointer: nothing destroys it at unload before the unit list
// stops the unit.
TTDataSet::TFieldExistsSQLCache* gCache = nullptr;

// Installs the new cache before deleting the old one, so gCache never points at freed memory;
// passing nullptr just frees the current cache.
void ReplaceCache(std::unique_ptr<TTDataSet::TFieldExistsSQLCache> cache) {
  delete std::exchange(gCache, cache.release());
}

// Upper-casing makes the pair case-blind: "id" in "Orders" and "ID" in "ORDERS" both map to
// "ID;ORDERS".
String CacheKey(const String& AFieldName, const String& ATableName) {
  return AnsiUpperCase(AFieldName + u";" + ATableName);
}

void BindText(TBaseQuery& query, StringView name, const String& value) {
  db::Param& param = query.ParamByName(name);
  param.type = db::FieldType::kText;
  param.value = db::Value::Text(value);
}

}  // namespace

StringView SQLObjectTypeCode(TSQLObjectType AObjectType) {
  switch (AObjectType) {
    case TSQLObjectType::sotCHECKConstraint: return u"C";
    case TSQLObjectType::sotDEFAULTConstraint: return u"D";
    case TSQLObjectType::sotFOREIGNKEYConstraint: return u"F";
    case TSQLObjectType::sotLog: return u"L";
    case TSQLObjectType::sotStoredProcedure: return u"P";
    case TSQLObjectType::sotPRIMARYKEYConstraint: return u"PK";
    case TSQLObjectType::sotReplicationFilterStoredProcedure: return u"RF";
    case TSQLObjectType::sotSystemTable: return u"S";
    case TSQLObjectType::sotTrigger: return u"TR";
    case TSQLObjectType::sotUserTable: return u"U";
    case TSQLObjectType::sotUNIQUEConstraint: return u"UQ";
    case TSQLObjectType::sotView: return u"V";
    case TSQLObjectType::sotExtendedStoredProcedure: return u"X";
  }
  // Reached only for a value outside the listed enumerators.
  return u"";
}

void TTDataSet::TFieldExistsSQLCache::AddField(const String& AFieldName, const String& ATableName, bool AExists) {
  // insert_or_assign lets a second answer for the same pair overwrite the first instead of being
  // ignored.
  answers_.insert_or_assign(CacheKey(AFieldName, ATableName), AExists);
}

TTDataSet::TFieldExistsSQLState TTDataSet::TFieldExistsSQLCache::Check(const String& AFieldName,
                                                                       const String& ATableName) const {
  const auto found = answers_.find(CacheKey(AFieldName, ATableName));
  if (found == answers_.end()) return TFieldExistsSQLState::fessNotInCache;
  return found->second ? TFieldExistsSQLState::fessAlive : TFieldExistsSQLState::fessDead;
}

TTDataSet::TFieldExistsSQLCache& TTDataSet::FieldExistsSQLCache() {
  // Lazy creation covers calls made before Initialization or after Finalization; when the unit
  // starts, Initialization replaces such a cache along with its answers.
  if (gCache == nullptr) ReplaceCache(TFieldExistsSQLCache::Create());
  return *gCache;
}

bool TTDataSet::SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType, TXState* AState) {
  if (AObjectName.empty()) return false;
  TExtSQLQuery query(nullptr, AState);
  // The names go to the server as parameters, never into the text.
  query.SQL().SetLines({
      u"/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) AS ObjectCount FROM sysobjects WITH (NOLOCK)",
      u"WHERE name = :ObjectName AND xtype = :ObjectType",
  });
  BindText(query, u"ObjectName", AObjectName);
  BindText(query, u"ObjectType", String(SQLObjectTypeCode(AObjectType)));
  query.Open();
  // COUNT(*) without grouping gives one row; the emptiness test only guards the read of field 0.
  return !query.IsEmpty() && query.Fields(0).AsInteger() > 0;
}

bool TTDataSet::CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName, TXState* AState) {
  if (AFieldName.empty() || ATableName.empty()) return false;
  // A cached answer, true or false, returns without a round trip; only a miss reaches the query
  // below.
  switch (FieldExistsSQLCache().Check(AFieldName, ATableName)) {
    case TFieldExistsSQLState::fessAlive: return true;
    case TFieldExistsSQLState::fessDead: return false;
    case TFieldExistsSQLState::fessNotInCache: break;
  }
  TExtSQLQuery query(nullptr, AState);
  query.SQL().SetLines({
      u"/*TTDataSet.CheckIfFieldExistsSQL*/SELECT DISTINCT c.name FROM syscolumns c WITH (NOLOCK)",
      u"JOIN sysobjects o WITH (NOLOCK) ON o.id = c.id",
      u"WHERE o.name = :TableName AND c.name = :FieldName",
  });
  BindText(query, u"TableName", ATableName);
  BindText(query, u"FieldName", AFieldName);
  // A failure raises before anything is cached.
  query.Open();
  // Any row means the column exists; DISTINCT only folds duplicate names, and the join filters on
  // the object name alone, whatever the object's kind.
  const bool exists = !query.IsEmpty();
  // Both outcomes are cached, so an absent column is not asked about again either.
  FieldExistsSQLCache().AddField(AFieldName, ATableName, exists);
  return exists;
}

void TDataSetCLUnitController::Initialization() { ReplaceCache(TTDataSet::TFieldExistsSQLCache::Create()); }

void TDataSetCLUnitController::Finalization() { ReplaceCache(nullptr); }

}  // namespace rt::framework
