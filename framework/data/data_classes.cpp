/*
 * Implements the schema model kept in code. TTableDef owns an ordered list of TAttribute objects
 * found by case-insensitive name, and TDatabaseDef owns an ordered list of table definitions.
 * Every by-name access goes through Exist, a linear scan where the first match wins. A miss there
 * gives -1, or an exception when it goes through ItemNotFound. The Add overloads never append a
 * second attribute with the same name: an existing one is updated in place and its index returned.
 * Query-by-example state lives in FieldValue, FieldValues, FieldNull and FieldOperator, which
 * Assign, AssignFrom and Clear reset while keeping the column description.
 */
#include "framework/data/data_classes.h"

#include <string>

#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"
#include "tools/ascii_case.h"

namespace rt::framework {
namespace {

// True for both null and unassigned, so GetAssignedFieldValues treats either as "no value set" and
// falls through to the value list.
bool IsUnset(const Variant& value) {
  return value.GetKind() == Variant::Kind::kNull || value.GetKind() == Variant::Kind::kUnassigned;
}

// The default operator set, holding only oiwEquals; Assign, Clear and the descriptive Add all
// reset an attribute to it.
const TOperatorInWhereSet kEqualsOnly{TOperatorInWhere::oiwEquals};

}  // namespace

// Every name search in this file (Exist, GetTableByName) goes through here, so changing the
// comparison changes lookup everywhere.
bool SameName(StringView a, StringView b) { return tools::SameText(a, b); }

String CommaText(const std::vector<String>& items) {
  // Without this case a list holding one empty item would render as an empty string, the same as
  // an empty list.
  if (items.size() == 1 && items.front().empty()) return u"\"\"";
  String text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += u',';
    const String& item = items[i];
    bool quote = false;
    for (char16_t c : item) {
      // Any code unit up to and including the space (control characters, blank), or a quote or
      // comma, forces quoting; for example {ab, c d} joins as ab,"c d".
      if (c <= u' ' || c == u'"' || c == u',') {
        quote = true;
        break;
      }
    }
    if (!quote) {
      text += item;
      continue;
    }
    text += u'"';
    for (char16_t c : item) {
      // Each inner quote is doubled, so the item a"b is written as "a""b".
      if (c == u'"') text += u'"';
      text += c;
    }
    text += u'"';
  }
  return text;
}

StringView FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftUnknown: return u"ftUnknown";
    case TFieldType::ftString: return u"ftString";
    case TFieldType::ftSmallint: return u"ftSmallint";
    case TFieldType::ftInteger: return u"ftInteger";
    case TFieldType::ftWord: return u"ftWord";
    case TFieldType::ftBoolean: return u"ftBoolean";
    case TFieldType::ftFloat: return u"ftFloat";
    case TFieldType::ftCurrency: return u"ftCurrency";
    case TFieldType::ftBCD: return u"ftBCD";
    case TFieldType::ftDate: return u"ftDate";
    case TFieldType::ftTime: return u"ftTime";
    case TFieldType::ftDateTime: return u"ftDateTime";
    case TFieldType::ftBytes: return u"ftBytes";
    case TFieldType::ftVarBytes: return u"ftVarBytes";
    case TFieldType::ftAutoInc: return u"ftAutoInc";
    case TFieldType::ftBlob: return u"ftBlob";
    case TFieldType::ftMemo: return u"ftMemo";
    case TFieldType::ftGraphic: return u"ftGraphic";
    case TFieldType::ftFmtMemo: return u"ftFmtMemo";
    case TFieldType::ftParadoxOle: return u"ftParadoxOle";
    case TFieldType::ftDBaseOle: return u"ftDBaseOle";
    case TFieldType::ftTypedBinary: return u"ftTypedBinary";
    case TFieldType::ftCursor: return u"ftCursor";
    case TFieldType::ftFixedChar: return u"ftFixedChar";
    case TFieldType::ftWideString: return u"ftWideString";
    case TFieldType::ftLargeint: return u"ftLargeint";
    case TFieldType::ftADT: return u"ftADT";
    case TFieldType::ftArray: return u"ftArray";
    case TFieldType::ftReference: return u"ftReference";
    case TFieldType::ftDataSet: return u"ftDataSet";
    case TFieldType::ftOraBlob: return u"ftOraBlob";
    case TFieldType::ftOraClob: return u"ftOraClob";
    case TFieldType::ftVariant: return u"ftVariant";
    case TFieldType::ftInterface: return u"ftInterface";
    case TFieldType::ftIDispatch: return u"ftIDispatch";
    case TFieldType::ftGuid: return u"ftGuid";
    case TFieldType::ftTimeStamp: return u"ftTimeStamp";
    case TFieldType::ftFMTBcd: return u"ftFMTBcd";
    case TFieldType::ftFixedWideChar: return u"ftFixedWideChar";
    case TFieldType::ftWideMemo: return u"ftWideMemo";
    case TFieldType::ftOraTimeStamp: return u"ftOraTimeStamp";
    case TFieldType::ftOraInterval: return u"ftOraInterval";
    case TFieldType::ftLongWord: return u"ftLongWord";
    case TFieldType::ftShortint: return u"ftShortint";
    case TFieldType::ftByte: return u"ftByte";
    case TFieldType::ftExtended: return u"ftExtended";
  }
  // Reached only for a value outside the enumeration, which no case matches.
  return u"ftUnknown";
}

// Builds the same text twice: as narrow ASCII for std::out_of_range::what() and as String through
// FromAscii for Message().
EListError::EListError(std::int64_t index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")"),
      message_(FromAscii("List index out of bounds (" + std::to_string(index) + ")")) {}

// --- TAttribute ---

void TAttribute::Assign(const TAttribute& source) {
  // Assigning an attribute to itself returns here, so it keeps its value, null test and operator
  // instead of having them reset below.
  if (&source == this) return;
  Original = source.Original;
  FieldName = source.FieldName;
  DataType = source.DataType;
  FieldSize = source.FieldSize;
  Required = source.Required;
  Visible = source.Visible;
  KeyField = source.KeyField;
  SortNumber = source.SortNumber;
  GroupNumber = source.GroupNumber;
  KeyNames = source.KeyNames;
  FKeyNames = source.FKeyNames;
  FTableName = source.FTableName;
  ResultField = source.ResultField;
  IsSpecial = source.IsSpecial;
  IsCurrency = source.IsCurrency;
  Precision = source.Precision;
  // From here the query-by-example state and the lookup link are reset, not copied, so a copy
  // starts with no filter and no BasicTab.
  FieldValue = Variant::Null();
  FieldNull = TNullInWhere::niwNone;
  FieldOperator = kEqualsOnly;
  BasicTab = nullptr;
}

void TAttribute::Clear(bool fullClear) {
  FieldValue = Variant::Null();
  FieldNull = TNullInWhere::niwNone;
  FieldOperator = kEqualsOnly;
  // Without fullClear the filter is dropped but SortNumber survives.
  if (fullClear) SortNumber = 0;
}

std::vector<String>& TAttribute::EnsureFieldValues() {
  // Created on first request, so HasFieldValues tells an attribute that never had a list from one
  // whose list is empty; ClearValues empties the list but does not free it.
  if (!FieldValues) FieldValues = std::make_unique<std::vector<String>>();
  return *FieldValues;
}

// --- TTableDef ---

TTableDef::TTableDef() = default;

TTableDef::TTableDef(String tableName) : tableName_(std::move(tableName)) {}

TTableDef::~TTableDef() = default;

TAttribute& TTableDef::Items(int index) {
  // The check runs on the signed index before the cast, so a negative index throws EListError
  // instead of wrapping to a huge size_t.
  if (index < 0 || index >= Count()) throw EListError(index);
  return *items_[static_cast<std::size_t>(index)];
}

const TAttribute& TTableDef::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *items_[static_cast<std::size_t>(index)];
}

// Appends a default attribute with no duplicate check; every caller in this file runs Exist first,
// directly or through Add.
TAttribute& TTableDef::Append(StringView fieldName) {
  auto attribute = std::make_unique<TAttribute>();
  attribute->FieldName = String(fieldName);
  items_.push_back(std::move(attribute));
  return *items_.back();
}

int TTableDef::Add(StringView fieldName, TFieldType dataType, std::int32_t size, bool required, bool visible,
                   bool keyField, std::int32_t sortNumber, std::int32_t groupNumber, StringView keyNames,
                   StringView fKeyNames, StringView fTableName, StringView resultField) {
  const int index = Exist(fieldName);
  if (index >= 0) {
    // A second add of a name keeps the first size and flags: only the type
    // and the key names follow the later definition.
    TAttribute& existing = *items_[static_cast<std::size_t>(index)];
    existing.DataType = dataType;
    existing.KeyNames = String(keyNames);
    existing.FKeyNames = String(fKeyNames);
    return index;
  }
  // A new attribute is marked Original and takes every argument; Precision becomes 0 here rather
  // than the field default of -1.
  TAttribute& attribute = Append(fieldName);
  attribute.Original = true;
  attribute.DataType = dataType;
  attribute.FieldSize = size;
  attribute.Required = required;
  attribute.Visible = visible;
  attribute.KeyField = keyField;
  attribute.SortNumber = sortNumber;
  attribute.GroupNumber = groupNumber;
  attribute.KeyNames = String(keyNames);
  attribute.FKeyNames = String(fKeyNames);
  attribute.FTableName = String(fTableName);
  attribute.ResultField = String(resultField);
  attribute.FieldValue = Variant::Null();
  attribute.FieldNull = TNullInWhere::niwNone;
  attribute.FieldOperator = kEqualsOnly;
  attribute.Precision = 0;
  // Append pushed to the back, so the new attribute's index is Count() - 1.
  return Count() - 1;
}

int TTableDef::Add(StringView fieldName, bool isCurrency, std::int32_t precision, TFieldType dataType,
                   std::int32_t size, bool required, bool visible, bool keyField, std::int32_t sortNumber,
                   std::int32_t groupNumber, StringView keyNames, StringView fKeyNames, StringView fTableName,
                   StringView resultField) {
  // The plain Add decides between create and update, and the special settings below are then
  // written to whichever attribute it returned. An existing plain column therefore also becomes
  // special, with the given IsCurrency and Precision.
  const int index = Add(fieldName, dataType, size, required, visible, keyField, sortNumber, groupNumber, keyNames,
                        fKeyNames, fTableName, resultField);
  TAttribute& attribute = *items_[static_cast<std::size_t>(index)];
  attribute.IsSpecial = true;
  attribute.IsCurrency = isCurrency;
  attribute.Precision = precision;
  return index;
}

// An existing attribute only gets the new value. A new one carries just the name and value, is
// marked Original and Syncronized, and keeps DataType ftUnknown.
int TTableDef::Add(StringView fieldName, const Variant& value) {
  const int index = Exist(fieldName);
  if (index >= 0) {
    items_[static_cast<std::size_t>(index)]->FieldValue = value;
    return index;
  }
  TAttribute& attribute = Append(fieldName);
  attribute.Original = true;
  attribute.FieldValue = value;
  attribute.Syncronized = true;
  return Count() - 1;
}

int TTableDef::Add(StringView fieldName, const std::vector<String>& values) {
  int index = Exist(fieldName);
  if (index < 0) {
    TAttribute& attribute = Append(fieldName);
    attribute.Original = true;
    attribute.Syncronized = true;
    index = Count() - 1;
  }
  // The whole list is replaced by a copy of values; an existing attribute without a list gets one
  // here, and its other settings stay.
  std::vector<String>& list = items_[static_cast<std::size_t>(index)]->EnsureFieldValues();
  list = values;
  return index;
}

int TTableDef::Add(const TAttribute& attribute, StringView newFieldName) {
  // With an empty newFieldName the attribute's own name is used, so joining the same attribute
  // twice updates it instead of adding a second one.
  const StringView name = newFieldName.empty() ? StringView(attribute.FieldName) : newFieldName;
  const int index = Exist(name);
  if (index >= 0) {
    TAttribute& existing = *items_[static_cast<std::size_t>(index)];
    existing.DataType = attribute.DataType;
    existing.KeyNames = attribute.KeyNames;
    existing.FKeyNames = attribute.FKeyNames;
    // An existing attribute takes the type and key names and loses IsSpecial; its size, flags and
    // value stay.
    existing.IsSpecial = false;
    return index;
  }
  // Copy the name first: the source may be an attribute of this very list.
  String copiedName(name);
  auto copy = std::make_unique<TAttribute>();
  copy->Assign(attribute);
  // Assign has already dropped the value and BasicTab; a joined copy is also marked not Original.
  copy->Original = false;
  if (!newFieldName.empty()) copy->FieldName = std::move(copiedName);
  items_.push_back(std::move(copy));
  return Count() - 1;
}

TAttribute& TTableDef::AddLookup(StringView fieldName, TLookupDataSet& lookupDataSet, StringView keyFieldNames,
                                 StringView lookupKeyFieldNames, StringView lookupResultFieldName) {
  // The dataset is asked first, so if the result field is missing its error propagates before
  // anything is added.
  const TLookupDataSet::FieldInfo field = lookupDataSet.LookupFieldInfo(lookupResultFieldName);
  // Builds a visible, optional, non-key attribute whose FTableName is the literal virtuel, with
  // the local key names as KeyNames and the dataset's key names as FKeyNames.
  const int index = Add(fieldName, field.DataType, field.Size, false, true, false, 0, 0, keyFieldNames,
                        lookupKeyFieldNames, u"virtuel", lookupResultFieldName);
  TAttribute& attribute = *items_[static_cast<std::size_t>(index)];
  // Only a pointer is kept, so the dataset has to stay alive for as long as the attribute refers
  // to it.
  attribute.BasicTab = &lookupDataSet;
  // Add had set Original True for a new name, so this is cleared afterwards; lookups never count
  // as original.
  attribute.Original = false;
  return attribute;
}

// Linear, case-insensitive scan; the first match wins, and every by-name get or set pays its cost.
int TTableDef::Exist(StringView fieldName) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (SameName(items_[i]->FieldName, fieldName)) return static_cast<int>(i);
  }
  return -1;
}

// Throws EMorvaneException with the table and the requested name, so GetItem can index straight
// after the call without a second check.
void TTableDef::ItemNotFound(StringView fieldName) const {
  String text = u"TableDef '";
  text += tableName_;
  text += u"' does not contain an item named '";
  text += fieldName;
  text += u"'!";
  throw EMorvaneException(u"TTableDef", u"GetItem", text);
}

TAttribute& TTableDef::GetItem(StringView fieldName) {
  const int index = Exist(fieldName);
  if (index < 0) ItemNotFound(fieldName);
  return *items_[static_cast<std::size_t>(index)];
}

const TAttribute& TTableDef::GetItem(StringView fieldName) const {
  const int index = Exist(fieldName);
  if (index < 0) ItemNotFound(fieldName);
  return *items_[static_cast<std::size_t>(index)];
}

// Every by-name accessor resolves through GetItem, so an unknown name throws rather than creating
// an attribute; use Add to create one.
Variant TTableDef::GetValues(StringView fieldName) const { return GetItem(fieldName).FieldValue; }

void TTableDef::SetValues(StringView fieldName, const Variant& value) { GetItem(fieldName).FieldValue = value; }

// The index-based accessors go through Items and throw EListError when the index is out of range.
Variant TTableDef::GetValuesIdx(int index) const { return Items(index).FieldValue; }

void TTableDef::SetValuesIdx(int index, const Variant& value) { Items(index).FieldValue = value; }

TNullInWhere TTableDef::GetNullExt(StringView fieldName) const { return GetItem(fieldName).FieldNull; }

void TTableDef::SetNullExt(StringView fieldName, TNullInWhere value) { GetItem(fieldName).FieldNull = value; }

TOperatorInWhereSet TTableDef::GetOperatorExt(StringView fieldName) const { return GetItem(fieldName).FieldOperator; }

void TTableDef::SetOperatorExt(StringView fieldName, TOperatorInWhereSet value) {
  GetItem(fieldName).FieldOperator = value;
}

int TTableDef::DeleteAttribute(StringView fieldName) {
  const int index = Exist(fieldName);
  // The unique_ptr frees the attribute. Every later attribute shifts down by one, so indexes taken
  // earlier from Add or Exist become stale.
  if (index >= 0) items_.erase(items_.begin() + index);
  return index;
}

String TTableDef::GetKeyFieldNames() const {
  String names;
  for (const auto& attribute : items_) {
    if (!attribute->KeyField) continue;
    // A separator goes only between names: key fields Id and Code give Id;Code, and no key fields
    // give an empty string.
    if (!names.empty()) names += u';';
    names += attribute->FieldName;
  }
  return names;
}

void TTableDef::ClearValues(bool fullClear) {
  for (const auto& attribute : items_) {
    attribute->Clear(fullClear);
    // The list is emptied but stays allocated, so HasFieldValues remains true after a clear.
    if (attribute->FieldValues) attribute->FieldValues->clear();
  }
}

void TTableDef::PrefixAllAttr(StringView prefix) {
  // The same prefix overwrites any earlier one on every attribute; ClearPrefixes passes an empty
  // view to reset them all.
  for (const auto& attribute : items_) attribute->FieldNamePrefix = String(prefix);
}

void TTableDef::ClearPrefixes() { PrefixAllAttr(StringView()); }

// Only type and size change; flags, key names and the current value are left alone.
void TTableDef::Convert(TAttribute& attribute, TFieldType fieldType, std::int32_t fieldSize) {
  attribute.DataType = fieldType;
  attribute.FieldSize = fieldSize;
}

String TTableDef::GetAssignedFieldValues() const {
  String text = tableName_;
  text += u" params: ";
  for (const auto& attribute : items_) {
    // The text goes into error messages: a password field shows no value.
    const bool secret = platform::IsSecretKeyName(attribute->FieldName);
    // A set value wins over the list: an attribute with both shows only the value, and one with
    // neither is skipped. For example, table T with Code set to 7 gives "T params: Code=7;"
    // followed by CR LF.
    if (!IsUnset(attribute->FieldValue)) {
      text += attribute->FieldName;
      text += u'=';
      // The mask replaces only the value, so the line still shows that the secret field was set.
      text += secret ? String(platform::kSecretMask) : attribute->FieldValue.ToText();
      text += u";\r\n";
    } else if (attribute->FieldValues && !attribute->FieldValues->empty()) {
      text += attribute->FieldName;
      text += u'=';
      text += secret ? String(platform::kSecretMask) : CommaText(*attribute->FieldValues);
      text += u";\r\n";
    }
  }
  return text;
}

void TTableDef::AssignFrom(const TTableDef& source) {
  // Without this guard a self-copy would rebuild the list and reset every value.
  if (&source == this) return;
  // Copies go into a local vector first, so if an allocation throws partway this definition is
  // left unchanged. The old attributes are freed only at the move.
  std::vector<std::unique_ptr<TAttribute>> copies;
  copies.reserve(source.items_.size());
  for (const auto& attribute : source.items_) {
    auto copy = std::make_unique<TAttribute>();
    copy->Assign(*attribute);
    copies.push_back(std::move(copy));
  }
  tableName_ = source.tableName_;
  items_ = std::move(copies);
}

// --- TDatabaseDef ---

TDatabaseDef::TDatabaseDef() = default;

TDatabaseDef::~TDatabaseDef() = default;

// Only a const reference comes back here; a table is changed through the reference Add returns.
const TTableDef& TDatabaseDef::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *tables_[static_cast<std::size_t>(index)];
}

TTableDef& TDatabaseDef::Add(std::unique_ptr<TTableDef> table) {
  // No name check is made, so two tables with the same name can coexist; GetTableByName then
  // returns the first one added.
  tables_.push_back(std::move(table));
  return *tables_.back();
}

// Case-insensitive search in insertion order; a miss gives nullptr rather than the exception
// TTableDef::GetItem throws.
const TTableDef* TDatabaseDef::GetTableByName(StringView tableName) const {
  for (const auto& table : tables_) {
    if (SameName(table->TableName(), tableName)) return table.get();
  }
  return nullptr;
}

}  // namespace rt::framework
