#pragma once
// Unit DataClasses: the description of the hotel database in code. A table
// definition lists a table's columns, relations and lookups as attributes; a
// database definition holds the table definitions. Query objects copy a
// definition and keep their query-by-example values in the copy.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/util/enum_set.h"
#include "framework/util/variant_value.h"
#include "platform/text.h"
#include "schema/field_type.h"

namespace rt::framework {

using schema::TFieldType;

// The member's name ("ftInteger"); "ftUnknown" for a value outside the list.
StringView FieldTypeName(TFieldType type);

// How a NULL test on the column joins the generated WHERE clause.
enum class TNullInWhere : std::uint8_t { niwNone, niwOR, niwNAND, niwAND, niwNOR };

// The comparison a column's query-by-example value takes.
enum class TOperatorInWhere : std::uint8_t {
  oiwEquals,
  oiwNotEquals,
  oiwGreaterThan,
  oiwLessThan,
  oiwLIKE,
  oiwIN,
  oiwNotIN,
};
using TOperatorInWhereSet = EnumSet<TOperatorInWhere, 7>;

// A list index outside the list: "List index out of bounds (<index>)".
class EListError : public std::out_of_range {
 public:
  explicit EListError(std::int64_t index);
  const String& Message() const { return message_; }

 private:
  String message_;
};

// What a lookup needs of the dataset that serves it: the type and size of
// one of its fields. The query and client dataset classes implement it.
class TLookupDataSet {
 public:
  struct FieldInfo {
    TFieldType DataType = TFieldType::ftUnknown;
    std::int32_t Size = 0;
  };
  virtual ~TLookupDataSet() = default;
  // Throws the dataset layer's field-not-found error when there is no such field.
  virtual FieldInfo LookupFieldInfo(StringView fieldName) const = 0;
};

// One column, relation or lookup of a table, with its current
// query-by-example value.
class TAttribute {
 public:
  // IsSpecial and IsCurrency False, Precision -1, everything else empty.
  TAttribute() = default;
  TAttribute(const TAttribute&) = delete;
  TAttribute& operator=(const TAttribute&) = delete;

  // Copies the description, not the value: FieldValue NULL, FieldNull
  // niwNone, FieldOperator [oiwEquals], no BasicTab. FieldValues,
  // FieldNamePrefix and Syncronized stay as they are.
  void Assign(const TAttribute& source);
  // FieldValue NULL, FieldNull niwNone, FieldOperator [oiwEquals]; with
  // fullClear also SortNumber 0.
  void Clear(bool fullClear);

  // The value list, created when first asked for.
  std::vector<String>& EnsureFieldValues();
  bool HasFieldValues() const { return FieldValues != nullptr; }

  bool Original = false;
  String FieldName;
  TFieldType DataType = TFieldType::ftUnknown;
  std::int32_t FieldSize = 0;
  bool Required = false;
  bool Visible = false;
  bool KeyField = false;
  std::int32_t SortNumber = 0;
  std::int32_t GroupNumber = 0;
  Variant FieldValue = Variant::Null();
  std::unique_ptr<std::vector<String>> FieldValues;
  TNullInWhere FieldNull = TNullInWhere::niwNone;
  TOperatorInWhereSet FieldOperator;
  String FieldNamePrefix;
  String KeyNames;
  String FKeyNames;
  String FTableName;
  String ResultField;
  TLookupDataSet* BasicTab = nullptr;  // not owned
  bool IsSpecial = false;
  bool IsCurrency = false;
  std::int32_t Precision = -1;
  bool Syncronized = false;
};

// A table's attributes in the order they were added, owned by the
// definition, and the table's name. Names compare without regard to ASCII
// letter case.
class TTableDef {
 public:
  TTableDef();
  explicit TTableDef(String tableName);
  virtual ~TTableDef();
  TTableDef(const TTableDef&) = delete;
  TTableDef& operator=(const TTableDef&) = delete;

  const String& TableName() const { return tableName_; }
  void SetTableName(String tableName) { tableName_ = std::move(tableName); }

  int Count() const { return static_cast<int>(items_.size()); }
  // Fails with EListError outside 0..Count-1.
  TAttribute& Items(int index);
  const TAttribute& Items(int index) const;

  // A column, relation or lookup. A new name appends an attribute holding
  // every argument; a name already there only takes the new type and key
  // names. Returns the attribute's index.
  int Add(StringView fieldName, TFieldType dataType, std::int32_t size, bool required, bool visible, bool keyField,
          std::int32_t sortNumber, std::int32_t groupNumber, StringView keyNames, StringView fKeyNames,
          StringView fTableName, StringView resultField);
  // The same, then IsSpecial True, IsCurrency and Precision as given on the
  // attribute, new or existing.
  int Add(StringView fieldName, bool isCurrency, std::int32_t precision, TFieldType dataType, std::int32_t size,
          bool required, bool visible, bool keyField, std::int32_t sortNumber, std::int32_t groupNumber,
          StringView keyNames, StringView fKeyNames, StringView fTableName, StringView resultField);
  // A value attribute, or the new value of an existing one.
  int Add(StringView fieldName, const Variant& value);
  // A value-list attribute, or the new list of an existing one.
  int Add(StringView fieldName, const std::vector<String>& values);
  // Another table's attribute joined into this one, under newFieldName when
  // that is not empty.
  int Add(const TAttribute& attribute, StringView newFieldName = StringView());
  // A lookup served by an open dataset; its type and size are those of the
  // dataset's field lookupResultFieldName.
  TAttribute& AddLookup(StringView fieldName, TLookupDataSet& lookupDataSet, StringView keyFieldNames,
                        StringView lookupKeyFieldNames, StringView lookupResultFieldName);

  // The index of the attribute, or -1.
  int Exist(StringView fieldName) const;
  // Fails with "TTableDef.GetItem: TableDef '<table>' does not contain an item named '<name>'!".
  TAttribute& GetItem(StringView fieldName);
  const TAttribute& GetItem(StringView fieldName) const;

  Variant GetValues(StringView fieldName) const;
  void SetValues(StringView fieldName, const Variant& value);
  Variant GetValuesIdx(int index) const;
  void SetValuesIdx(int index, const Variant& value);
  TNullInWhere GetNullExt(StringView fieldName) const;
  void SetNullExt(StringView fieldName, TNullInWhere value);
  TOperatorInWhereSet GetOperatorExt(StringView fieldName) const;
  void SetOperatorExt(StringView fieldName, TOperatorInWhereSet value);

  // Removes and frees the attribute; the index it had, or -1.
  int DeleteAttribute(StringView fieldName);
  // The key columns in list order, joined with ";".
  String GetKeyFieldNames() const;
  // Clear on every attribute; every value list emptied.
  void ClearValues(bool fullClear);
  void PrefixAllAttr(StringView prefix);
  void ClearPrefixes();
  void Convert(TAttribute& attribute, TFieldType fieldType, std::int32_t fieldSize);
  // "<table> params: " and one line per set value ("name=value;") or
  // non-empty value list ("name=<comma text>;"), each ended by CR LF.
  String GetAssignedFieldValues() const;

  // Makes this definition a copy of source without values: its table name
  // and every attribute copied with Assign. A query works on such a copy.
  void AssignFrom(const TTableDef& source);

 private:
  TAttribute& Append(StringView fieldName);
  [[noreturn]] void ItemNotFound(StringView fieldName) const;

  String tableName_;
  std::vector<std::unique_ptr<TAttribute>> items_;
};

// The table definitions of a database, owned, in the order added.
class TDatabaseDef {
 public:
  TDatabaseDef();
  virtual ~TDatabaseDef();
  TDatabaseDef(const TDatabaseDef&) = delete;
  TDatabaseDef& operator=(const TDatabaseDef&) = delete;

  const String& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(String name) { databaseName_ = std::move(name); }

  int Count() const { return static_cast<int>(tables_.size()); }
  // Fails with EListError outside 0..Count-1.
  const TTableDef& Items(int index) const;
  TTableDef& Add(std::unique_ptr<TTableDef> table);

  // The first definition whose table name matches, or nullptr.
  const TTableDef* GetTableByName(StringView tableName) const;

 private:
  String databaseName_;
  std::vector<std::unique_ptr<TTableDef>> tables_;
};

// Whether two names are equal ignoring ASCII letter case, as the
// definitions compare table and field names.
bool SameName(StringView a, StringView b);

// The host platform's comma text of a string list: items joined by ",", an
// item holding a blank, a control character, a comma or a double quote in
// double quotes (inner quotes doubled); a list of one empty item is "".
String CommaText(const std::vector<String>& items);

}  // namespace rt::framework
