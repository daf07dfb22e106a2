/*
 * Answers two stored-procedure questions from the server's catalogue, each with a parameterised
 * COUNT(*) over sysobjects on a TExtSQLQuery that runs on the caller's state; a count above zero
 * means yes.
 */
#include "framework/queries/schema/stored_proc_cl.h"

#include "framework/queries/base_query.h"

namespace rt::framework {

namespace {

void BindText(TBaseQuery& query, StringView name, const String& value) {
  db::Param& param = query.ParamByName(name);
  param.type = db::FieldType::kText;
  param.value = db::Value::Text(value);
}

}  // namespace

bool TStoredProcCL::StoredProcExists(TXState* AState, const String& AStoredProcName) {
  if (AStoredProcName.empty()) return false;
  TExtSQLQuery query(nullptr, AState);
  // The names go to the server as parameters, never into the text.
  query.SQL().SetLines({
      u"/*TStoredProcCL.StoredProcExists*/SELECT COUNT(*) AS ProcCount FROM sysobjects WITH (NOLOCK)",
      u"WHERE name = :StoredProcName AND xtype = :ObjectType",
  });
  BindText(query, u"StoredProcName", AStoredProcName);
  // The catalogue's kind code for a stored procedure, the same code SQLObjectTypeCode gives for
  // sotStoredProcedure.
  BindText(query, u"ObjectType", u"P");
  query.Open();
  return !query.IsEmpty() && query.Fields(0).AsInteger() > 0;
}

bool TStoredProcCL::CheckIfParameterExists(TXState* AState, const String& AStoredProcName,
                                           const String& AParameterName) {
  if (AStoredProcName.empty() || AParameterName.empty()) return false;
  TExtSQLQuery query(nullptr, AState);
  query.SQL().SetLines({
      u"/*TStoredProcCL.CheckIfParameterExists*/SELECT COUNT(*) AS ParameterCount FROM syscolumns c WITH (NOLOCK)",
      u"JOIN sysobjects o WITH (NOLOCK) ON o.id = c.id",
      u"WHERE o.name = :StoredProcName AND c.name = :ParameterName",
  });
  BindText(query, u"StoredProcName", AStoredProcName);
  // The catalogue lists a procedure's parameters as its columns, named with the leading "@", so
  // "Id" is looked up as "@Id"; this query does not check the object's kind.
  BindText(query, u"ParameterName", u"@" + AParameterName);
  query.Open();
  return !query.IsEmpty() && query.Fields(0).AsInteger() > 0;
}

}  // namespace rt::framework
