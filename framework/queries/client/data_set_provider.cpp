/*
 * Fills a client dataset from a query and writes the client's pending changes back to the table of
 * that query. GetRows reads the query's result, turns each column into a field definition, and
 * copies or moves the rows. Type, size, required flag and provider flags come from the query's
 * table definition wherever it holds the column. ApplyUpdates hands the client a StateResolver
 * that knows the client's field-to-column map; the client's Apply then calls Begin, then Row once
 * per change, then End. The resolver runs the rows in a transaction of its own, in a nested one
 * inside the session's transaction, or directly on the connection, and caches one statement text
 * per row shape.
 */
#include "framework/queries/client/data_set_provider.h"

#include <string>
#include <unordered_map>

#include "db/error.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/db_state.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "tools/ascii_case.h"

namespace rt::framework {

namespace {

// Put at the front of every statement text this file builds, the identity query included.
constexpr char16_t kComment[] = u"/*TDataSetProvider.ApplyUpdates*/ ";

// Only names the schema can hold reach a statement's text.
bool IsIdentifier(StringView name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    // A digit passes only after the first character, so "Col1" passes while "1Col", "Col-1" and
    // any non-ASCII letter fail.
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

void RequireIdentifier(StringView name) {
  if (!IsIdentifier(name))
    throw EMorvaneException(u"TDataSetProvider", u"ApplyUpdates", u"'%s' is not a column or table name",
                            {String(name)});
}

// Used only when the table definition gives no typed attribute for a column; text and unknown
// types become ftString.
TFieldType FieldTypeOf(db::FieldType type) {
  switch (type) {
    case db::FieldType::kInteger: return TFieldType::ftInteger;
    case db::FieldType::kFloat: return TFieldType::ftFloat;
    case db::FieldType::kCurrency: return TFieldType::ftCurrency;
    case db::FieldType::kDateTime: return TFieldType::ftDateTime;
    case db::FieldType::kBoolean: return TFieldType::ftBoolean;
    case db::FieldType::kBlob: return TFieldType::ftBlob;
    case db::FieldType::kText:
    case db::FieldType::kUnknown: break;
  }
  return TFieldType::ftString;
}

db::Param ParamOf(String name, const db::Value& value) {
  db::Param param;
  param.name = std::move(name);
  param.type = value.Type();
  param.value = value;
  return param;
}

// keyIsNull runs parallel to keys. A NULL key is matched with IS NULL and has no OLD_ parameter,
// because "=" never matches NULL in SQL. Example: keys {ID, Code} with Code NULL give " WHERE
// ID=:OLD_ID AND Code IS NULL".
void AppendWhere(String& text, const std::vector<String>& keys, const std::vector<bool>& keyIsNull) {
  text += u" WHERE ";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) text += u" AND ";
    text += keys[k];
    text += keyIsNull[k] ? u" IS NULL" : u"=:OLD_" + keys[k];
  }
}

// One apply: a transaction of its own, or a savepoint inside the caller's.
class StateResolver final : public TResolver {
 public:
  // A null state means the query has no session state, and the resolver then works on the query's
  // own connection.
  StateResolver(TExtQuery& query, String table, bool readOnly)
      : query_(query), state_(query.State()), table_(std::move(table)), readOnly_(readOnly) {}

  void Begin() override {
    // The read-only and table-name checks run before any connection is chosen, so connection_
    // stays null and End has nothing to finish.
    if (readOnly_) throw EGeneralError(u"Cannot modify a read-only dataset");
    RequireIdentifier(table_);
    connection_ = state_ != nullptr ? &state_->SQLConnection() : query_.SQLConnection();
    if (connection_ == nullptr) throw db::DbError("Missing SQLConnection property");
    if (state_ != nullptr) {
      // Inside the caller's transaction a nested one is used, so a failed apply undoes only its
      // own rows. nested_ tells End which of the two to finish.
      if (state_->InTransaction()) {
        state_->NestedTran().BeginTran();
        nested_ = true;
      } else {
        state_->BeginTrans();
        // Without a transaction a failing row would leave the rows before it written.
        if (!state_->InTransaction())
          throw EMorvaneException(u"TDataSetProvider", u"ApplyUpdates", u"No transaction could be started");
      }
    } else {
      // End commits or rolls back on the connection itself, which would finish a transaction this
      // resolver did not start.
      if (connection_->InTransaction())
        throw EMorvaneException(u"TDataSetProvider", u"ApplyUpdates",
                                u"A query without a state cannot apply inside an open transaction");
      connection_->BeginTransaction(db::IsolationLevel::kReadCommitted);
    }
  }

  void Row(const TUpdateRow& row) override {
    const std::vector<TField>& fields = *row.Fields;
    std::vector<db::Param> params;
    // The fields written and the keys, by position: rows of one shape share
    // one statement text, built (and its names checked) once.
    std::vector<std::size_t> written;
    switch (row.UpdateKind) {
      case TUpdateKind::ukInsert:
        // An insert sends only the non-null values of writable fields and leaves the rest to the
        // database. If none remain, InsertText produces DEFAULT VALUES.
        for (std::size_t f = 0; f < fields.size(); ++f) {
          const db::Value& value = (*row.NewValues)[ColumnIndex(f)];
          if (!Writes(fields[f]) || value.IsNull()) continue;
          written.push_back(f);
          params.push_back(ParamOf(fields[f].FieldName, value));
        }
        break;
      case TUpdateKind::ukModify:
        for (std::size_t f = 0; f < fields.size(); ++f) {
          const std::size_t column = ColumnIndex(f);
          // A modify sends only the writable fields whose value differs from the value before the
          // change.
          if (!Writes(fields[f]) || (*row.NewValues)[column] == (*row.OldValues)[column]) continue;
          written.push_back(f);
          params.push_back(ParamOf(fields[f].FieldName, (*row.NewValues)[column]));
        }
        // The row counts as written without any statement being run.
        if (written.empty()) return;  // nothing of the database's changed
        break;
      case TUpdateKind::ukDelete: break;
    }
    std::vector<std::size_t> keys;
    std::vector<bool> keyIsNull;
    // Deletes and modifies find their row through the key fields' original values, so a row whose
    // key was edited is still found by its old key.
    if (row.UpdateKind != TUpdateKind::ukInsert) KeysOf(fields, *row.OldValues, keys, keyIsNull, params);

    // Example: a modify writing fields 2 and 5 with a non-null key field 0 gives the kind byte
    // followed by "2,5,;0,". A NULL key gives "0n" instead, because IS NULL changes the text.
    std::string shape(1, static_cast<char>(row.UpdateKind));
    for (std::size_t f : written) shape += std::to_string(f) + ',';
    shape += ';';
    for (std::size_t k = 0; k < keys.size(); ++k) shape += std::to_string(keys[k]) + (keyIsNull[k] ? 'n' : ',');
    auto found = texts_.find(shape);
    if (found == texts_.end()) {
      auto names = [&fields](const std::vector<std::size_t>& indexes) {
        std::vector<String> out;
        for (std::size_t f : indexes) {
          // Names are checked only when a text is first built; later rows of the same shape reuse
          // the checked text.
          RequireIdentifier(fields[f].FieldName);
          out.push_back(fields[f].FieldName);
        }
        return out;
      };
      String text;
      switch (row.UpdateKind) {
        case TUpdateKind::ukInsert: text = TDataSetProvider::InsertText(table_, names(written)); break;
        case TUpdateKind::ukModify:
          text = TDataSetProvider::UpdateText(table_, names(written), names(keys), keyIsNull);
          break;
        case TUpdateKind::ukDelete: text = TDataSetProvider::DeleteText(table_, names(keys), keyIsNull); break;
      }
      found = texts_.emplace(std::move(shape), std::move(text)).first;
    }
    const db::StatementResult result = connection_->Execute(found->second, params);
    // Zero affected rows means the key matched nothing. The throw makes the client stop the apply
    // and call End(false).
    if (row.UpdateKind != TUpdateKind::ukInsert && result.rowsAffected < 1)
      throw db::DbError("Record not found or changed by another user");
    if (row.UpdateKind == TUpdateKind::ukInsert && row.Refresh) RefreshIdentity(fields, row);
  }

  void End(bool succeeded) override {
    // A null connection means Begin threw before choosing one, so nothing needs to be committed or
    // rolled back.
    if (connection_ == nullptr) return;
    if (state_ != nullptr) {
      if (nested_) {
        succeeded ? state_->NestedTran().Commit() : state_->NestedTran().Rollback();
      } else {
        succeeded ? state_->Commit() : state_->RollBack();
      }
      return;
    }
    succeeded ? connection_->Commit() : connection_->Rollback();
  }

  // The column of field f in the row's values: the client keeps them in field order
  // through its own map, so the resolver asks the field's position there.
  void SetColumns(std::vector<std::size_t> columns) { columns_ = std::move(columns); }

 private:
  // columns_ must be set through SetColumns before Row runs; it is indexed by the field's position
  // in the client's Fields.
  std::size_t ColumnIndex(std::size_t f) const { return columns_[f]; }

  static bool Writes(const TField& field) {
    return field.FieldKind == TFieldKind::fkData && field.ProviderFlags.Contains(TProviderFlag::pfInUpdate);
  }

  void KeysOf(const std::vector<TField>& fields, const std::vector<db::Value>& old, std::vector<std::size_t>& keys,
              std::vector<bool>& keyIsNull, std::vector<db::Param>& params) const {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].FieldKind != TFieldKind::fkData || !fields[f].ProviderFlags.Contains(TProviderFlag::pfInKey))
        continue;
      // The key value is taken from the row's original values, not its new ones.
      const db::Value& value = old[ColumnIndex(f)];
      keys.push_back(f);
      keyIsNull.push_back(value.IsNull());
      if (!value.IsNull()) params.push_back(ParamOf(u"OLD_" + fields[f].FieldName, value));
    }
    if (keys.empty()) throw db::DbError("Unable to find record.  No key specified.");
  }

  void RefreshIdentity(const std::vector<TField>& fields, const TUpdateRow& row) {
    for (const auto& field : fields) {
      // Only the first auto-increment data field is refreshed. An empty or NULL identity result
      // leaves the row's value as it is.
      if (field.FieldKind != TFieldKind::fkData || field.DataType != TFieldType::ftAutoInc) continue;
      const db::StatementResult identity =
          connection_->Execute(String(kComment) + u"SELECT @@IDENTITY", std::vector<db::Param>{});
      if (identity.hasRows && identity.rows.RowCount() > 0 && !identity.rows.At(0, 0).IsNull())
        row.Refresh(field.FieldName, db::Value::Integer(identity.rows.At(0, 0).AsInteger()));
      return;
    }
  }

  TExtQuery& query_;
  TXState* state_;
  String table_;
  bool readOnly_;
  db::Connection* connection_ = nullptr;
  bool nested_ = false;
  std::vector<std::size_t> columns_;
  std::unordered_map<std::string, String> texts_;
};

}  // namespace

TProviderFlags TDataSetProvider::FlagsFor(const TAttribute* AAttribute) {
  TProviderFlags flags;
  // A column with no attribute, a non-original attribute or a nested dataset gets no flags, so it
  // is neither written nor used as a key.
  if (AAttribute == nullptr || !AAttribute->Original || AAttribute->DataType == TFieldType::ftDataSet) return flags;
  const bool key = AAttribute->KeyField || tools::SameText(AAttribute->FieldName, u"AddressTypeNumber");
  // The database gives an identity its value: it is never written.
  if (!key)
    return AAttribute->DataType == TFieldType::ftAutoInc ? TProviderFlags() : TProviderFlags{TProviderFlag::pfInUpdate};
  if (AAttribute->DataType == TFieldType::ftAutoInc)
    return TProviderFlags{TProviderFlag::pfInWhere, TProviderFlag::pfInKey};
  return TProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere, TProviderFlag::pfInKey};
}

// The query is passed as owner to TComponent.
TDataSetProvider::TDataSetProvider(TExtQuery& AQuery) : TComponent(&AQuery), query_(AQuery) {}

void TDataSetProvider::GetRows(std::vector<TFieldDef>& AFieldDefs, std::vector<std::vector<db::Value>>& ARows) {
  // The rows of an already open query are read in place and the query stays open. A closed query
  // is opened only for this call and closed again at the end.
  const bool wasActive = query_.TBaseQuery::Active();
  db::ResultSet taken;
  if (!wasActive) {
    // The rows go to the client whole: read them whole and hand them over.
    query_.SetFetchWhole(true);
    try {
      query_.OpenForProvider();
    } catch (...) {
      // Fetch-whole mode is reset before rethrowing, so a failed open does not leave the query in
      // that mode.
      query_.SetFetchWhole(false);
      throw;
    }
    query_.SetFetchWhole(false);
    taken = query_.TakeRows();
  }
  const db::ResultSet& rows = wasActive ? query_.Rows() : taken;
  const TTableDef* table = query_.TableDef();
  AFieldDefs.clear();
  AFieldDefs.reserve(rows.columns.size());
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    TFieldDef def;
    def.Name = rows.columns[c];
    const int index = table != nullptr ? table->Exist(def.Name) : -1;
    // With a table definition only its own columns are written back, keyed
    // by its key columns.
    if (table != nullptr) def.ProviderFlags = FlagsFor(index >= 0 ? &table->Items(index) : nullptr);
    // An attribute typed ftUnknown falls back to the type the result reports.
    if (index >= 0 && table->Items(index).DataType != TFieldType::ftUnknown) {
      const TAttribute& attribute = table->Items(index);
      def.DataType = attribute.DataType;
      def.Size = attribute.FieldSize;
      def.Required = attribute.Required;
    } else {
      def.DataType = FieldTypeOf(c < rows.types.size() ? rows.types[c] : db::FieldType::kUnknown);
    }
    AFieldDefs.push_back(std::move(def));
  }
  ARows.clear();
  // Only rows this call took from a non-compact set are moved whole. An open query's rows or a
  // compact set are copied cell by cell through At.
  if (!wasActive && !taken.compact) {
    ARows = std::move(taken.rows);
  } else {
    const std::size_t count = rows.RowCount();
    ARows.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
      std::vector<db::Value> values;
      values.reserve(rows.columns.size());
      for (std::size_t c = 0; c < rows.columns.size(); ++c) values.push_back(rows.At(r, c));
      ARows.push_back(std::move(values));
    }
  }
  if (!wasActive) query_.CloseForProvider();
}

int TDataSetProvider::ApplyUpdates(TClientDataSet& AClient) {
  const TTableDef* table = query_.TableDef();
  String tableName = table != nullptr ? table->TableName() : String();
  // This throw happens before any resolver or transaction exists.
  if (tableName.empty())
    throw EMorvaneException(ClassName(), u"ApplyUpdates", u"The query has no table definition to write to");
  StateResolver resolver(query_, std::move(tableName), options_.Contains(TProviderOption::poReadOnly));
  std::vector<std::size_t> columns;
  columns.reserve(AClient.Fields().size());
  // Columns are listed in the same order as Fields, which is the order Row walks; ColumnIndexOf
  // requires the client to be open.
  for (const auto& field : AClient.Fields()) columns.push_back(AClient.ColumnIndexOf(field));
  resolver.SetColumns(std::move(columns));
  // Returns the client's count of failed rows.
  return AClient.Apply(resolver);
}

String TDataSetProvider::InsertText(StringView ATable, const std::vector<String>& AFields) {
  String text = kComment;
  text += u"INSERT INTO dbo.";
  text += ATable;
  // Example: table T with fields {A, B} gives "INSERT INTO dbo.T (A,B) VALUES (:A,:B)" after the
  // prefix. Parameter names equal the field names, as ParamOf sets them.
  if (AFields.empty()) return text + u" DEFAULT VALUES";
  text += u" (";
  for (std::size_t i = 0; i < AFields.size(); ++i) text += (i > 0 ? u"," : u"") + AFields[i];
  text += u") VALUES (";
  for (std::size_t i = 0; i < AFields.size(); ++i) text += (i > 0 ? u",:" : u":") + AFields[i];
  text += u")";
  return text;
}

String TDataSetProvider::UpdateText(StringView ATable, const std::vector<String>& AFields,
                                    const std::vector<String>& AKeys, const std::vector<bool>& AKeyIsNull) {
  String text = kComment;
  text += u"UPDATE dbo.";
  text += ATable;
  text += u" SET ";
  // Key parameters carry an OLD_ prefix, so a key field that is both set and matched binds two
  // separate parameters.
  for (std::size_t i = 0; i < AFields.size(); ++i) text += (i > 0 ? u"," : u"") + AFields[i] + u"=:" + AFields[i];
  AppendWhere(text, AKeys, AKeyIsNull);
  return text;
}

String TDataSetProvider::DeleteText(StringView ATable, const std::vector<String>& AKeys,
                                    const std::vector<bool>& AKeyIsNull) {
  String text = kComment;
  text += u"DELETE FROM dbo.";
  text += ATable;
  AppendWhere(text, AKeys, AKeyIsNull);
  return text;
}

}  // namespace rt::framework
